/* Opens a picture file selector, default extension jpg, no parent given. */
wxString choose_picture()
{
    return wxFileSelector("Choose a picture", "", "", "jpg");
}
