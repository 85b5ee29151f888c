// The sequence sets dialog end to end against the projector simulator over loopback TCP: the
// list as the projector's descriptors read, the choices changed by leaving or pressing Enter in
// their edits, and failures shown as "<ERROR>".
#include <string>
#include <vector>

#include "console/sequence_sets_dlg.h"
#include "tests/console/proj_comm_fixture.h"

namespace {

using namespace std::string_literals;
using projcommtest::Sent;
using projcommtest::Texts;

// Descriptor bytes 5 to 14 as the list prints them when they are all zero. The leading "; " lets
// the text follow the Vanto column directly. Byte 15 is left to each expected line because it
// differs between the sets.
const std::string kRaw10 = "; [5]=0x00; [6]=0x00; [7]=0x00; [8]=0x00; [9]=0x00; [10]=0x00; [11]=0x00; [12]=0x00; "
                           "[13]=0x00; [14]=0x00";

class SequenceSetsTest : public projcommtest::ProjCommTest {
protected:
    // Starts the simulator and selects the Ethernet port, then empties both logs so that the
    // traffic of connecting does not count in the request checks of the tests.
    sim::Projector& Open(const std::function<void(sim::Config&)>& change = nullptr) {
        sim::Projector& projector = Start(change);
        drv.Click(IDC_EXTERNAL_ETHERNET_PORT);
        ClearLog();
        projector.ClearReceived();
        return projector;
    }
    // The dialog shown modally over the Connection page; `user` plays it.
    void Run(std::function<void()> user) {
        CSequenceSetsDlg dlg(&Page());
        // Queued before DoModal because that call returns only once the dialog has closed, so the
        // steps have to run inside its loop. They must end by clicking OK for the IDOK check to
        // hold.
        drv.OnNextLoop(std::move(user));
        EXPECT_EQ(dlg.DoModal(), IDOK);
    }
    std::string Text(int id) { return drv.FindControl(id)->text; }
};

TEST_F(SequenceSetsTest, TheListShowsEverySetWithTheMarkedOnes) {
    Open([](sim::Config& c) {
        // Sixteen bytes: 5, 9, 7, 8 and 0 go to the five named columns, where the first four have
        // no name and print as unknown. The values 1 to 11 fill [5] to [15], so the line ends in
        // [15]=0x0B.
        c.sequenceSets.push_back({5, 9, 7, 8, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11});
        c.sequenceSetNonCinema = 1;
        // Set 3 is a cinema set too but is expected without "<#>", so the mark has to follow the
        // chosen number and not the path name.
        c.sequenceSetCinema = 2;
    });
    Run([this] {
        EXPECT_EQ(drv.ActiveWindow()->GetWindowText(), "Sequence Sets");
        EXPECT_EQ(Text(IDC_SEQUENCE_SETS_LIST),
                  "1: <#>Non-Cinema;  Lamp=DC-NonPulsed;  Arch=RGB,RVC4400;  SpecialFunc=None;  Vanto=0.9-SXGA" + kRaw10 +
                      "; [15]=0x10\r\n"
                      "2: <#>Cinema;  Lamp=AC-NonPulsed;  Arch=RGB,RVC4410;  SpecialFunc=None;  Vanto=1.2-Korrin(XB)" +
                      kRaw10 + "; [15]=0x20\r\n" +
                      "3: Cinema;  Lamp=AC-NonPulsed;  Arch=RGB,RVC4410;  SpecialFunc=3D-Type-1;  Vanto=1.2-Korrin(XB)" +
                      kRaw10 + "; [15]=0x21\r\n" +
                      "4: UnknownPath(0x05);  Lamp=Unknown(0x09);  Arch=Unknown(0x07);  SpecialFunc=Unknown(0x08);  "
                      "Vanto=Not-Defined; [5]=0x01; [6]=0x02; [7]=0x03; [8]=0x04; [9]=0x05; [10]=0x06; [11]=0x07; "
                      "[12]=0x08; [13]=0x09; [14]=0x0A; [15]=0x0B\r\n");
        EXPECT_EQ(Text(IDC_SEQUENCE_SETS_NON_CINEMA), "1");
        EXPECT_EQ(Text(IDC_SEQUENCE_SETS_CINEMA), "2");
        drv.Click(IDOK);
    });
    // Compared after the dialog has closed, so this also shows that OK with nothing edited sends
    // no write. The 0x97 requests carry the set numbers 1 to 4 in list order.
    EXPECT_EQ(projcommtest::SentRequests(*sim_),
              (std::vector<Sent>{{4, 0x95, 0, ""}, {4, 0x96, 0, ""}, {4, 0x97, 0, "\x01"}, {4, 0x97, 0, "\x02"},
                                 {4, 0x97, 0, "\x03"}, {4, 0x97, 0, "\x04"}}));
}

TEST_F(SequenceSetsTest, AChangedChoiceIsWrittenAndReadBackAnUnchangedOneIsNot) {
    sim::Projector& projector = Open();
    Run([this, &projector] {
        projector.ClearReceived();
        // Enter with the number shown sends nothing and does not close the dialog.
        drv.Type(IDC_SEQUENCE_SETS_CINEMA, "2");
        // Enter goes to the control that has the focus, so the edit must get it first.
        drv.Focus(IDC_SEQUENCE_SETS_CINEMA);
        drv.PressKey(VK_RETURN);
        EXPECT_TRUE(projector.Received().empty());
        EXPECT_TRUE(fw::IsEffectivelyVisible(drv.ActiveWindow()->GetSafeHwnd()));

        drv.Type(IDC_SEQUENCE_SETS_CINEMA, "3");
        drv.PressKey(VK_RETURN);
        // Only the first request is compared, since the reads that refresh the list follow the
        // write. The moved mark checks what they brought back.
        EXPECT_EQ(projcommtest::SentRequests(projector).front(), (Sent{2, 0x95, 2, "\x03"}));
        EXPECT_EQ(projector.State().sequenceSetCinema, 3);
        EXPECT_NE(Text(IDC_SEQUENCE_SETS_LIST).find("3: <#>Cinema"), std::string::npos);

        // Leaving the non-cinema edit with a new number writes it too.
        projector.ClearReceived();
        // Retyping the 1 already shown and leaving must send nothing, which ties the later write
        // to the changed value and not to the loss of focus alone.
        drv.Type(IDC_SEQUENCE_SETS_NON_CINEMA, "1");
        drv.Focus(IDC_SEQUENCE_SETS_CINEMA);
        EXPECT_TRUE(projector.Received().empty());
        drv.Type(IDC_SEQUENCE_SETS_NON_CINEMA, "2");
        drv.Focus(IDC_SEQUENCE_SETS_CINEMA);
        EXPECT_EQ(projcommtest::SentRequests(projector).front(), (Sent{2, 0x95, 1, "\x02"}));
        EXPECT_EQ(Text(IDC_SEQUENCE_SETS_NON_CINEMA), "2");
        drv.Click(IDOK);
    });
    EXPECT_EQ(projector.State().sequenceSetNonCinema, 2);
}

TEST_F(SequenceSetsTest, AFailedDescriptorReadLeavesTheLinesBeforeItAndAnError) {
    sim::Projector& projector = Open();
    // Answers with 17 bytes: the set number, then the 16 descriptor bytes, of which only the first
    // is non-zero. That 3 prints as EFIB and the zero columns as Not-Defined.
    projector.SetHandler(0x97, [](const sim::Request& r, std::vector<sim::Frame>* out) {
        const uint8_t set = r.frame.data.empty() ? 0 : r.frame.data[0];
        sim::Frame f{.type = 5, .cmd2 = 0x97, .cmd3 = 0, .data = std::vector<uint8_t>(17, 0)};
        f.data[0] = set;
        f.data[1] = 3;
        // Refusing set 3 ends the list: "<ERROR>" stands where its line would be, after the
        // complete lines of sets 1 and 2.
        if (set == 3) f = sim::MakeNack(0x97, 0, 0x04);
        out->push_back(f);
        return true;
    });
    Run([this] {
        const std::string efib = ";  Lamp=Not-Defined;  Arch=Not-Defined;  SpecialFunc=Not-Defined;  Vanto=Not-Defined" +
                                 kRaw10 + "; [15]=0x00\r\n";
        EXPECT_EQ(Text(IDC_SEQUENCE_SETS_LIST), "1: EFIB" + efib + "2: EFIB" + efib + "<ERROR>");
        drv.Click(IDOK);
    });
    // Without a reply to the selection the list is only the error.
    projector.PushFault({.kind = sim::Fault::Silence});
    Run([this] {
        EXPECT_EQ(Text(IDC_SEQUENCE_SETS_LIST), "<ERROR>");
        drv.Click(IDOK);
    });
}

}  // namespace
