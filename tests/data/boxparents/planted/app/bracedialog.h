/* Shows a parentless, brace-built yes/no dialog; true on Yes. */
bool asked_braced()
{
    wxMessageDialog dialog{nullptr, "Update now?", "Partwright", wxYES_NO};
    return dialog.ShowModal() == wxID_YES;
}
