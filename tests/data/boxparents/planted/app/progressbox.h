/* Starts an unparented, app-modal progress dialog and advances it to 1. */
void show_progress(int range)
{
    auto* dialog = new wxProgressDialog("Partwright", "Uploading database...", range, nullptr,
                                        wxPD_APP_MODAL | wxPD_AUTO_HIDE);
    dialog->Update(1);
}
