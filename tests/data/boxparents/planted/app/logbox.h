/* Reports the web engine failure as a wxLog warning, not a box. */
void tell_engine_missing(const wxString& why)
{
    wxLogWarning("The web engine could not be loaded: %s", why);
}
