#pragma once
// User data attached to a bound event handler: a copy of one value (a
// research row, a control pointer, a pair of controls, an index) that the
// handler reads back with As<T>(). The binding owns it and deletes it with
// the connection.
#include <wx/any.h>
#include <wx/object.h>

class payload : public wxObject, public wxAny {
public:
    template <class T>
    explicit payload(const T& value) : wxAny(value)
    {
    }
};

// The payload of an event's binding, read back as T; a default T when the
// binding carries none.
template <class T>
T payload_of(const wxEvent& event)
{
    if (auto* p = dynamic_cast<payload*>(event.GetEventUserData()))
        return p->As<T>();
    return T();
}
