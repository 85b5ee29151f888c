// The GPIO set-up dialog, opened from the Sys-Config page, end to end against the projector
// simulator over loopback TCP: the selectors of the input edges and outputs, the macro set
// through the name entry (refused for a name the projector does not store), the output
// actions, and the failures that clear a list's selection with their log lines.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "display/gpio_setup_dlg.h"
#include "resources/shared/name_entry_resources.h"
#include "tests/display/sys_config_fixture.h"

namespace {

using sysconfigtest::Texts;

class GpioSetupTest : public sysconfigtest::SysConfigTest {
protected:
    void OnPage(const std::function<void(sim::Config&)>& change = nullptr) {
        StartOnPage(change);
        // The projector refuses a macro name it does not store, so this one must exist before a
        // test assigns it.
        sim_->Fs()->AddNamed(0xA0, "HOUSE_LIGHTS", {'1'});
        // Drops what connecting and opening the page produced, so the first frames a test sees are
        // the dialog's.
        ClearAll();
    }
    void Open(const std::function<void(CWnd& dlg)>& user) { OpenDialog(IDC_SC_GPIO, IDD_GPIO_SETUP, user); }
    static std::string In(CWnd& dlg, int id) { return ShownIn(dlg, id); }
    // Answers the name entry with `name` (nullopt: Cancel) after checking its prompt and preset.
    void AnswerName(const std::string& preset, std::optional<std::string> name) {
        // The arguments are captured by value because the lambda runs later, from the name entry's
        // loop, after AnswerName has returned.
        drv.OnNextLoop([this, preset, name] {
            EXPECT_EQ(drv.FindControl(IDC_NAME_ENTRY_PROMPT)->text,
                      "Enter new macro name for selected GPI:\r\n(without standard extension)");
            EXPECT_EQ(drv.FindControl(IDC_NAME_ENTRY_NAME)->text, preset);
            if (!name) return drv.Click(IDCANCEL);
            drv.Type(IDC_NAME_ENTRY_NAME, *name);
            drv.Click(IDOK);
        });
    }
};

TEST_F(GpioSetupTest, ReadsTheFirstInputEdgeAndOutputAndEachOneSelected) {
    OnPage();
    Open([&](CWnd& dlg) {
        // In these frames type 4 reads and type 2 writes. Opening the dialog reads the first entry
        // of both lists without a selection by the user.
        EXPECT_EQ(Frames(), (Texts{"4 43 10", "4 44 01"}));
        EXPECT_EQ(In(dlg, IDC_GPIO_GPI_LIST), "Ext GPI 1 Falling Edge");
        EXPECT_EQ(In(dlg, IDC_GPIO_MACRO_NAME), "DOUSER_OPEN");
        EXPECT_EQ(In(dlg, IDC_GPIO_GPO_LIST), "Ext GPO 1");
        EXPECT_EQ(In(dlg, IDC_GPIO_STATE), "Low");
        // Eight inputs with two edges each, falling before rising.
        EXPECT_EQ(dlg.GetSafeHwnd()->FindChild(IDC_GPIO_GPI_LIST)->items.size(), 16u);
        struct Pick {
            int id;
            int entry;
            const char* frame;
            const char* shown;
        };
        // For an input, the selector's high digit is its number and the low digit the edge: entry
        // 5 is input 3 rising, 31, and entry 15 is input 8 rising, 81. An output is read by its
        // number alone, so entry 6 gives 07.
        const Pick picks[] = {
            {IDC_GPIO_GPI_LIST, 5, "4 43 31", ""},
            {IDC_GPIO_GPI_LIST, 4, "4 43 30", "LAMP_ON"},
            {IDC_GPIO_GPI_LIST, 15, "4 43 81", ""},
            {IDC_GPIO_GPO_LIST, 1, "4 44 02", "High"},
            {IDC_GPIO_GPO_LIST, 6, "4 44 07", "Continuous Toggle"},
        };
        for (const Pick& p : picks) {
            ClearAll();
            drv.Select(dlg, p.id, p.entry);
            EXPECT_EQ(Frames(), Texts{p.frame}) << p.frame;
            EXPECT_EQ(In(dlg, p.id == IDC_GPIO_GPI_LIST ? IDC_GPIO_MACRO_NAME : IDC_GPIO_STATE), p.shown) << p.frame;
            // An empty macro name is a valid answer: nothing is logged, and the entry stays
            // selected, unlike after a failure.
            EXPECT_EQ(Log(), Texts{}) << p.frame;
        }
        EXPECT_EQ(In(dlg, IDC_GPIO_GPI_LIST), "Ext GPI 8 Rising Edge");
        ClearAll();
        drv.Click(dlg, IDC_GPIO_UPDATE);
        // Update reads again what is selected now, input entry 15 and output entry 6, not the
        // first entries.
        EXPECT_EQ(Frames(), (Texts{"4 43 81", "4 44 07"}));
    });
}

TEST_F(GpioSetupTest, OutputActionsAreSentAndTheOutputReadBack) {
    OnPage();
    Open([&](CWnd& dlg) {
        struct Action {
            int button;
            const char* frame;
            const char* shown;
        };
        drv.Select(dlg, IDC_GPIO_GPO_LIST, 6);  // Ext GPO 7, toggling
        // In an action the output number moves to the high digit and the low digit is the action,
        // 0 to 3; the read back still uses 07. The order of the rows matters: the single toggle is
        // expected to show Low after the High set by the row before it.
        const Action actions[] = {
            {IDC_GPIO_SET_LOW, "2 44 70", "Low"},
            {IDC_GPIO_SET_HIGH, "2 44 71", "High"},
            {IDC_GPIO_GENERATE_TOGGLE, "2 44 72", "Low"},
            {IDC_GPIO_CONTINUOUS_TOGGLE, "2 44 73", "Continuous Toggle"},
        };
        for (const Action& a : actions) {
            ClearAll();
            drv.Click(dlg, a.button);
            EXPECT_EQ(Frames(), (Texts{a.frame, "4 44 07"})) << a.frame;
            EXPECT_EQ(In(dlg, IDC_GPIO_STATE), a.shown) << a.frame;
            // One line per action: the read back that follows adds nothing to the log when it
            // succeeds.
            EXPECT_EQ(Log(), Texts{"CMD2_OPTO_ISOLATED_GPO_CONFIG command succeeded"}) << a.frame;
        }
    });
}

TEST_F(GpioSetupTest, AMacroIsSetFromTheNameEntryAndShownAsTheProjectorHoldsIt) {
    OnPage();
    Open([&](CWnd& dlg) {
        // The same name sends nothing; Cancel neither.
        ClearAll();
        // The answer and the message box are set up before the click, since the click runs the
        // modal name entry to its end.
        AnswerName("DOUSER_OPEN", "DOUSER_OPEN");
        drv.ExpectMessageBox({.text = "Object name was not changed !!"});
        drv.Click(dlg, IDC_GPIO_SELECT_MACRO);
        AnswerName("DOUSER_OPEN", std::nullopt);
        drv.Click(dlg, IDC_GPIO_SELECT_MACRO);
        EXPECT_EQ(Frames(), Texts{});

        AnswerName("DOUSER_OPEN", "HOUSE_LIGHTS");
        drv.Click(dlg, IDC_GPIO_SELECT_MACRO);
        // The selector is followed by the name as plain ASCII, 48 4F 55 for "HOU", with no
        // terminator. The read after it supplies the name shown.
        EXPECT_EQ(Frames(), (Texts{"2 43 10 48 4F 55 53 45 5F 4C 49 47 48 54 53", "4 43 10"}));
        EXPECT_EQ(Log(), Texts{"CMD2_OPTO_ISOLATED_GPI_CONFIG command succeeded"});
        EXPECT_EQ(In(dlg, IDC_GPIO_MACRO_NAME), "HOUSE_LIGHTS");

        // A macro the projector does not store is refused: the name shown is the projector's.
        ClearAll();
        // The preset is now HOUSE_LIGHTS, so the name entry starts from the name last read back.
        AnswerName("HOUSE_LIGHTS", "NO_SUCH");
        drv.Click(dlg, IDC_GPIO_SELECT_MACRO);
        // The read back follows a refused write as well, which is how the dialog returns to the
        // name the projector kept.
        EXPECT_EQ(Frames(), (Texts{"2 43 10 4E 4F 5F 53 55 43 48", "4 43 10"}));
        EXPECT_EQ(Log(), Texts{"*** ERROR ***    ERROR: CMD2_OPTO_ISOLATED_GPI_CONFIG command failed !!"});
        EXPECT_EQ(In(dlg, IDC_GPIO_MACRO_NAME), "HOUSE_LIGHTS");
    });
    // Looks at the simulator's own state: index 0 is the first entry, selector 10.
    EXPECT_EQ(sim_->State().gpiMacros[0], "HOUSE_LIGHTS");
}

// Failures clear the list's selection (and its text) and go to the log only.
TEST_F(GpioSetupTest, FailuresClearTheListSelectionAndAreLogged) {
    // Index 1 is Ext GPO 2. The dialog does not accept 2 as a state for it, so the reply arrives
    // but counts as invalid.
    OnPage([](sim::Config& c) { c.gpoStates[1] = 2; });
    Open([&](CWnd& dlg) {
        ClearAll();
        drv.Select(dlg, IDC_GPIO_GPO_LIST, 1);
        EXPECT_EQ(In(dlg, IDC_GPIO_GPO_LIST), "");
        EXPECT_EQ(In(dlg, IDC_GPIO_STATE), "");
        EXPECT_EQ(Log(), Texts{"*** ERROR ***    ERROR: Invalid response for CMD2_OPTO_ISOLATED_GPO_CONFIG !!"});
        // Nothing selected: the actions and the macro button do nothing.
        ClearAll();
        drv.Click(dlg, IDC_GPIO_SET_HIGH);
        EXPECT_EQ(Frames(), Texts{});

        ClearAll();
        // A fault left at its defaults makes the simulator stay silent, so the request runs into
        // the timeout.
        sim::Fault silence;
        sim_->PushFault(silence);
        drv.Select(dlg, IDC_GPIO_GPI_LIST, 2);
        EXPECT_EQ(In(dlg, IDC_GPIO_GPI_LIST), "");
        EXPECT_EQ(In(dlg, IDC_GPIO_MACRO_NAME), "");
        // Two lines for one failure: first the cause, then the command that was left without a
        // usable reply. The refusal below follows the same pattern.
        EXPECT_EQ(Log(), (Texts{"*** ERROR ***    TIMEOUT: Response not received !!",
                                "*** ERROR ***    ERROR: Invalid (or no) response for CMD2_OPTO_ISOLATED_GPI_CONFIG !!"}));
        ClearAll();
        // No answer is queued for a name entry here, because with no input selected the button
        // must not open one.
        drv.Click(dlg, IDC_GPIO_SELECT_MACRO);
        EXPECT_EQ(Frames(), Texts{});

        ClearAll();
        sim::Fault nack;
        nack.kind = sim::Fault::Nack;
        nack.nack0 = 0x20;
        sim_->PushFault(nack);
        // Selecting an entry after the earlier failure sends a read again, so a cleared list
        // remains usable.
        drv.Select(dlg, IDC_GPIO_GPO_LIST, 0);
        EXPECT_EQ(In(dlg, IDC_GPIO_GPO_LIST), "");
        EXPECT_EQ(Log(), (Texts{"*** ERROR ***    ERROR: NACK message received !! (Invalid Access Privileges)",
                                "*** ERROR ***    ERROR: Invalid response for CMD2_OPTO_ISOLATED_GPO_CONFIG !!"}));
    });
}

}  // namespace
