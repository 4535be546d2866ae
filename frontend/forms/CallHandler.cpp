// The guarded call of every event handler.
#include "CallHandler.h"

#include "Application.h"

#include <exception>
#include <stdexcept>

void CallHandler(const std::function<void()> &Handler)
{
    try {
        Handler();
    } catch (const std::exception &E) {
        if (Application)
            Application->ShowException(E);
    } catch (...) {
        if (Application)
            Application->ShowException(std::runtime_error("Exceptie necunoscuta."));
    }
}
