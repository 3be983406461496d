// What a form's view (qt_form_view.h) needs of the toolkit that owns it (QtToolkit), so that
// the view depends on this and not on the whole toolkit: the screen, and to say when an
// event of the view's is being handed to the model.
#pragma once

#include "platform/forms/toolkit.h"

namespace wendrix::qt {

class ViewHost {
public:
    virtual ScreenInfo screen() = 0;
    // Around each event the view hands to the model: a form unloaded meanwhile keeps its
    // widgets until the event is over, for the event's handler is still running.
    virtual void enterUserInput() = 0;
    virtual void leaveUserInput() = 0;

protected:
    ~ViewHost() = default;
};

}  // namespace wendrix::qt
