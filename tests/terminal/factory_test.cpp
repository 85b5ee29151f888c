// Factory Info: the password gate, reading the record, and the write behind the challenge,
// end to end against the simulator.
#include "resources/quillon/quillon_command_ids.h"
#include "terminal/command_message.h"
#include "terminal/factory_info.h"
#include "terminal_fixture.h"

namespace {

using quillon::FactoryDateTime;
using quillon::FactoryInformation;
using quillon::FactoryReadBack;

// Drives the Factory Info command through a session connected to the simulator, with fake dialogs
// in place of the password prompt and the form. SetUpFactory stores the password and connects;
// WithDialog then runs the command and hands the test body the live FactoryInformation. A read is
// one request whose reply fills the form. A write takes two steps: the terminal asks for a
// challenge, and its arrival triggers the record with a check value. Results are checked on the
// form, in the view and in the simulator's lists of commands and writes.
constexpr char kPassword[] = "Sesame12";

class SessionFactoryTest : public termtest::TerminalFixture {
protected:
    void SetUpFactory(sim::TerminalConfig config = sim::TerminalConfig()) {
        // Pinning the challenge makes the check value predictable: 0x1234 and 0x5678 travel as
        // 4660 and 22136 and give 12524.
        config.fixedChallenge = std::make_pair(uint16_t{0x1234}, uint16_t{0x5678});
        StartServer(config);
        std::string why;
        ASSERT_TRUE(quillon::SetFactoryPassword(*settings, kPassword, &why, 100)) << why;
        MakeSession();
        Connect();
        dialogs.password = kPassword;
    }

    // Runs Factory Info with the form attached, as the dialog does from OnInitDialog to closing.
    void WithDialog(const std::function<void(FactoryInformation&)>& body) {
        dialogs.run = [&](FactoryInformation& info) {
            info.Attach(&form);
            body(info);
            info.Attach(nullptr);
        };
        session->OnFactoryInfo();
    }

    // n is the total shown since the test began, not the number of new records, so a second read
    // waits for 2.
    bool WaitForShown(size_t n) { return PumpUntil([&] { return form.shown.size() >= n; }); }

    termtest::FakeForm form;
};

TEST_F(SessionFactoryTest, WithoutAPasswordSettingItSaysHowToSetOneAndOpensNothing) {
    StartServer();
    MakeSession();
    Connect();
    // An answer is ready for the prompt, so asked staying at 0 shows that the missing setting is
    // found before the password is requested.
    dialogs.password = "anything";
    drv.ExpectMessageBox({quillon::FactoryPasswordUnsetText(*settings)});
    session->OnFactoryInfo();
    EXPECT_EQ(dialogs.asked, 0);
    EXPECT_EQ(dialogs.runs, 0);
}

TEST_F(SessionFactoryTest, AWrongPasswordOrCancelOpensNothingSilently) {
    SetUpFactory();
    for (std::optional<std::string> typed : {std::optional<std::string>("sesame12"), std::optional<std::string>(),
                                             std::optional<std::string>(std::string(kPassword) + "x")}) {
        dialogs.password = typed;
        session->OnFactoryInfo();
    }
    EXPECT_EQ(dialogs.asked, 3);
    EXPECT_EQ(dialogs.runs, 0);
    session->Disconnect();
    dialogs.password = kPassword;
    session->OnFactoryInfo();  // disabled while disconnected
    EXPECT_EQ(dialogs.asked, 3);
}

TEST_F(SessionFactoryTest, ReadShowsTheRecordAndWriteAnswersTheChallengeOnce) {
    SetUpFactory();
    WithDialog([&](FactoryInformation& info) {
        EXPECT_EQ(session->OpenFactoryDialog(), &info);
        info.OnReadProjector();
        ASSERT_TRUE(WaitForShown(1));
        EXPECT_EQ(form.shown[0], (FactoryReadBack{"07/04/2008", "13:45:30", "Halden", "SN0001", " ", "0"}));
        EXPECT_EQ(form.pickers, (FactoryDateTime{2001, 2, 3, 4, 5, 6}));  // Auto Date keeps them

        form.autoDate = false;
        form.fields = {"Tamber", "SN0002", " ", "0"};
        form.pickers = {2010, 1, 2, 3, 4, 5};
        info.OnWriteProjector();
        // Only the challenge request has gone out so far; the record itself waits until the
        // challenge arrives.
        EXPECT_TRUE(info.WritePending());
        ASSERT_TRUE(WaitForViewLine("(ACK)"));
        // A second challenge (unasked) is not answered.
        server->SendRaw("(FCT 7 1 2)");
        // This read also serves as a marker: its reply follows the unasked challenge on the same
        // connection, so once it is shown the challenge has been handled.
        info.OnReadProjector();
        ASSERT_TRUE(WaitForShown(2));
    });
    const std::vector<std::string> sent = server->Commands();
    // 0x30EC: CRC-16/CCITT over 12 34 56 78.
    const std::string write = "(FCT 12524 0 2010 01 02 03 04 05 \"Tamber\" \"SN0002\" \" \" 0)";
    // The challenge request and the write appear once each, between the two reads. In the write,
    // month to second are padded to two digits; the year and the check value are not.
    EXPECT_EQ(sent, (std::vector<std::string>{"(FCT? 0)", "(FCT? 7 32)", write, "(FCT? 0)"}));
    ASSERT_EQ(server->Writes().size(), 1u);
    EXPECT_TRUE(server->Writes()[0].accepted);
    EXPECT_EQ(server->Record(), (sim::FactoryRecord{2010, 1, 2, 3, 4, 5, "Tamber", "SN0002", " ", 0}));
    EXPECT_EQ(form.shown[1], (FactoryReadBack{"01/02/2010", "03:04:05", "Tamber", "SN0002", " ", "0"}));
    EXPECT_EQ(form.pickers, (FactoryDateTime{2010, 1, 2, 3, 4, 5}));  // Auto Date off: the record's
    // The challenge and the write are neither shown nor logged; the read and its reply are.
    EXPECT_EQ(ViewLines(), (std::vector<std::string>{
                               "(FCT? 0)", "(FCT 0 2008 7 4 13 45 30 \"Halden\" \"SN0001\" \" \" 0)",
                               "(ACK)", "(FCT? 0)", "(FCT 0 2010 1 2 3 4 5 \"Tamber\" \"SN0002\" \" \" 0)"}));
    EXPECT_EQ(session->OpenFactoryDialog(), nullptr);
}

TEST_F(SessionFactoryTest, ChallengeWithoutAWriteAskedForIsIgnored) {
    SetUpFactory();
    WithDialog([&](FactoryInformation&) {
        // These are the same numbers, 0x1234 and 0x5678, that the write test answers, so only the
        // absent write request keeps the terminal quiet.
        server->SendRaw("(FCT 7 4660 22136)");
        // A record is shown even though no read asked for it. Sent after the challenge, it tells
        // when the challenge has been dealt with.
        server->SendRaw("(FCT 0 2008 7 4 13 45 30 \"A\" \"B\" \"C\" 1)");
        ASSERT_TRUE(WaitForShown(1));
    });
    EXPECT_TRUE(server->Writes().empty());
    EXPECT_TRUE(server->Commands().empty());
}

TEST_F(SessionFactoryTest, RefusedFieldsSendNothing) {
    SetUpFactory();
    WithDialog([&](FactoryInformation& info) {
        // A single space counts as filled, so the empty serial number is the only cause of refusal
        // here.
        form.fields = {"Halden", "", " ", "0"};
        drv.ExpectMessageBox(
            {"Require all data fields to be filled:\n\nModel : Halden\nSerial Number : \nSubtype :  \nSubtypeId : 0"});
        info.OnWriteProjector();
        for (const char* serial : {"SN\"1", "SN(1", "SN)1", "SN\\1"}) {
            form.fields = {"Halden", serial, " ", "0"};
            drv.ExpectMessageBox({std::string("The Serial Number must not contain a double quote, a parenthesis or a "
                                              "backslash:\n") + serial});
            info.OnWriteProjector();
        }
        form.fields = {"Hal(den", "SN1", " ", "0"};
        drv.ExpectMessageBox(
            {"The Model Name must not contain a double quote, a parenthesis or a backslash:\nHal(den"});
        info.OnWriteProjector();
        EXPECT_FALSE(info.WritePending());
    });
    // The fields are checked before the challenge is requested, so even (FCT? 7 32) is absent.
    EXPECT_TRUE(server->Commands().empty());
}

TEST_F(SessionFactoryTest, RecordRepliesWithMissingOrInvalidFields) {
    SetUpFactory();
    form.autoDate = false;
    WithDialog([&](FactoryInformation&) {
        server->SendRaw("(FCT 0)");
        ASSERT_TRUE(WaitForShown(1));
        // Missing numbers read as 0 and missing strings as empty. Month and day are padded to two
        // digits and the year is not, hence 00/00/0.
        EXPECT_EQ(form.shown[0], (FactoryReadBack{"00/00/0", "00:00:00", "", "", "", "0"}));
        // Auto Date is off, yet month 0 makes no valid date, so the pickers keep their values.
        EXPECT_EQ(form.pickers, (FactoryDateTime{2001, 2, 3, 4, 5, 6}));
        server->SendRaw("(FCT 0 2009 2 29 10 0 0 \"M\" \"S\" \"T\" 3)");  // no 29 February in 2009
        ASSERT_TRUE(WaitForShown(2));
        EXPECT_EQ(form.shown[1], (FactoryReadBack{"02/29/2009", "10:00:00", "M", "S", "T", "3"}));
        EXPECT_EQ(form.pickers, (FactoryDateTime{2001, 2, 3, 4, 5, 6}));
        server->SendRaw("(FCT 0 2008 2 29 23 59 59 \"M\" \"S\" \"T\" 3)");
        ASSERT_TRUE(WaitForShown(3));
        EXPECT_EQ(form.pickers, (FactoryDateTime{2008, 2, 29, 23, 59, 59}));
    });
}

TEST_F(SessionFactoryTest, DisconnectClosesTheDialogAndAWrongCheckValueIsRefused) {
    quillon::CheckValueParams projectorSide;
    projectorSide.initial = 0;  // not what the terminal computes
    sim::TerminalConfig config;
    config.check = projectorSide;
    SetUpFactory(config);
    WithDialog([&](FactoryInformation& info) {
        form.fields = {"Tamber", "SN9", " ", "0"};
        info.OnWriteProjector();
        ASSERT_TRUE(PumpUntil([&] { return server->Writes().size() == 1; }));
        // The refusal has to arrive before the connection is dropped, or the reply could be lost
        // with it.
        ASSERT_TRUE(WaitForViewLine("(NAK)"));
        server->DropConnections();
        ASSERT_TRUE(PumpUntil([&] { return form.closed == 1; }));
    });
    EXPECT_FALSE(server->Writes()[0].accepted);
    EXPECT_EQ(server->Record(), sim::FactoryRecord());
}

}  // namespace
