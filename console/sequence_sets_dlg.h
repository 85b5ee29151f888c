#pragma once
// The sequence sets dialog: the projector's sequence sets in readable form, and the sets chosen
// for non-cinema and cinema sources, changed as the user leaves (or presses Enter in) an edit.
//
//   CSequenceSetsDlg dlg(this);
//   dlg.DoModal();
#include <cstdint>
#include <string>

#include "framework/framework.h"
#include "resources/kinetra/sequence_sets_resources.h"

class CSequenceSetsDlg : public CDialog {
public:
    explicit CSequenceSetsDlg(CWnd* parent = nullptr);
    ~CSequenceSetsDlg() override;

    // Reads the choice and every set's descriptor: 1 when everything was read; otherwise the
    // list ends in "<ERROR>" and 0.
    int Refresh();

    // One set's line of the list: its number, "<#>" when it is the set marked for its path,
    // the path, the fields and the raw bytes.
    static std::string DescriptorLine(int set, const uint8_t descriptor[16], int markedNonCinema, int markedCinema);

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    bool OnInitDialog() override;
    bool PreTranslateMessage(MSG* pMsg) override;

    void OnCinemaChange();
    void OnNonCinemaChange();

    DECLARE_MESSAGE_MAP()

private:
    // Writes a changed choice of one kind and reads everything again.
    void ChoiceChange(int kind, int& member);

    std::string m_text;
    int m_nonCinema = 0;
    int m_cinema = 0;
};
