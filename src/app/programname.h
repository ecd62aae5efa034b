#pragma once
// The program's name: the main window's title and the caption of questions
// and program-named messages.
inline constexpr char programname[] = "Partwright";
