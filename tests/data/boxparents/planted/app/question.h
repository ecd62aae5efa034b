/* Asks for a price with wxGetTextFromUser, passing a null parent. */
wxString asked()
{
    return wxGetTextFromUser("Enter new price:", "Partwright", "",
                             nullptr);
}
