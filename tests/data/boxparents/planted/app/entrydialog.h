/* Returns a caller-owned text entry dialog with a NULL parent. */
std::unique_ptr<wxTextEntryDialog> entry(const wxString& text)
{
    return std::make_unique<wxTextEntryDialog>(NULL, text, "Partwright");
}
