/* Asks yes/no/cancel under the app's top window, if any. */
int asked(const wxString& text)
{
    wxMessageDialog dialog(wxTheApp ? wxTheApp->GetTopWindow() : nullptr, text, "Partwright",
                           wxYES_NO | wxCANCEL);
    return dialog.ShowModal();
}
