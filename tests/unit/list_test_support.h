// List and combo boxes that record every message sent to them before answering it, for the
// tests of the list and combo box routines.
#pragma once

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "platform/forms/forms.h"
#include "platform/winsys/win_constants.h"
#include "support/desktop_fixture.h"

namespace wendrix::testing {

struct SentMessage {
    UINT msg;
    WPARAM wParam;
    std::string text;  // lParam as a text, for the messages that take one
    bool zeroRef;      // lParam is a reference to a zero value (what "not read" passes)

    LONG signedWParam() const { return static_cast<LONG>(static_cast<LRESULT>(wParam)); }
};

template <class Base>
class Recording : public Base {
public:
    using Base::Base;
    std::vector<SentMessage> sent;

    LRESULT handleMessage(UINT msg, WPARAM wParam, LPARAM lParam) override {
        static const std::set<UINT> textMessages = {LB_ADDSTRING, LB_SELECTSTRING, LB_DIR,
                                                    CB_ADDSTRING, CB_SELECTSTRING, CB_DIR};
        // The messages whose lParam the control does not read (0x426: CBoxAlignRight's).
        static const std::set<UINT> unreadMessages = {
            LB_RESETCONTENT, LB_GETCOUNT,     LB_GETTOPINDEX, LB_DELETESTRING,
            LB_SETHORIZONTALEXTENT, CB_RESETCONTENT, CB_GETCOUNT, CB_DELETESTRING, 0x426};
        SentMessage m{msg, wParam, "", false};
        if (textMessages.count(msg)) m.text = reinterpret_cast<const char*>(lParam);
        if (unreadMessages.count(msg))
            m.zeroRef = lParam != 0 && *reinterpret_cast<const LONG*>(lParam) == 0;
        sent.push_back(m);
        return Base::handleMessage(msg, wParam, lParam);
    }
};

using RecordingListBox = Recording<ListBox>;
using RecordingComboBox = Recording<ComboBox>;

using Texts = std::vector<std::string>;

// A routine that sends one message: what it must send, and what it must answer.
struct OneMessageCase {
    const char* routine;
    std::function<LRESULT()> call;
    UINT msg;
    LONG wParam;
    const char* text;  // nullptr: lParam is a reference to zero
    LRESULT answer;
};

// Calls the routine and checks its answer and the one message the control received.
template <class Base>
void expectOneMessage(Recording<Base>& control, const OneMessageCase& c) {
    control.sent.clear();
    EXPECT_EQ(c.call(), c.answer) << c.routine;
    ASSERT_EQ(control.sent.size(), 1u) << c.routine;
    const auto& m = control.sent[0];
    EXPECT_EQ(m.msg, c.msg) << c.routine;
    EXPECT_EQ(m.signedWParam(), c.wParam) << c.routine;
    if (c.text) {
        EXPECT_EQ(m.text, c.text) << c.routine;
    } else {
        EXPECT_TRUE(m.zeroRef) << c.routine;
    }
}

// The bench of the list and combo box libraries' tests: a desktop, and the checks they share.
class ListLibraryTest : public DesktopTest {
protected:
    explicit ListLibraryTest(const char* moduleName) : module_(moduleName) {}

    static void fill(ListControl& l, const Texts& texts) {
        for (const auto& t : texts) l.addItem(t);
    }
    // Exactly one error box, naming the library, this routine and the error number.
    void expectReport(const char* procedure, LONG number) {
        ASSERT_EQ(boxes().size(), 1u) << procedure;
        const std::string& text = boxes()[0].text;
        EXPECT_NE(text.find(std::string("Module: ") + module_ + "\r"), std::string::npos) << text;
        EXPECT_NE(text.find(std::string("Procedure: ") + procedure + "\r"), std::string::npos) << text;
        EXPECT_NE(text.find("error number " + std::to_string(number)), std::string::npos) << text;
    }
    static Texts sortedCopy(Texts t) {
        std::sort(t.begin(), t.end());
        return t;
    }

private:
    const char* module_;
};

}  // namespace wendrix::testing
