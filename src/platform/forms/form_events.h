// What the form model's own files share: running the user's event handlers.
#pragma once

#include <functional>
#include <utility>

#include "platform/errors/runtime_error.h"
#include "platform/forms/forms.h"

namespace wendrix::detail {

// The handler the program installed for run-time errors that no routine trapped.
std::function<void(const Form&, const RuntimeError&)>& unhandledErrorHandler();

// Runs an event handler for the user's input. A run-time error that no routine trapped
// must not leave the event loop (it would end the program): it goes to the handler the
// program installed, which reports it.
template <class Handler, class... Args>
void runHandler(const Form& form, const Handler& handler, Args&&... args) {
    if (!handler) return;
    try {
        handler(std::forward<Args>(args)...);
    } catch (const RuntimeError& e) {
        if (unhandledErrorHandler()) unhandledErrorHandler()(form, e);
        else throw;
    }
}

}  // namespace wendrix::detail
