#pragma once
// The program's name as the user sees it in window titles, captions and
// questions.

inline constexpr char programname[] = "Partwright";
