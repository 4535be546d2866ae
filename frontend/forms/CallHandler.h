// The guarded call of an event handler, which every component makes: an
// exception escaping the handler is shown in the application's exception
// box and goes no further, never into Qt's event loop. A header of its own,
// so that the components need not include the application, which includes
// them.
#pragma once

#include <functional>

void CallHandler(const std::function<void()> &Handler);
