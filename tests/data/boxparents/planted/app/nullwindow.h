/* Shows an error box through platform::message_box with a null parent. */
void told(const wxString& text)
{
    platform::message_box(text, "Message", wxOK | wxICON_ERROR,
                          nullptr);
}
