/* Shows a fixed wxMessageBox with no parent given, returning nothing. */
void told()
{
    wxMessageBox("Price changed.", "Message", wxOK);
}
