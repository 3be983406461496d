// List and combo boxes that record every message sent to them before answering it, for the
// tests of the list and combo box routines.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "platform/forms.h"
#include "platform/win_constants.h"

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

}  // namespace wendrix::testing
