#pragma once
// Empties the cached models, part templates and condition, tag and damage
// lists (after the server has reset the catalogue), so that their next use
// loads them again. The MPN data, the vehicles database and the users stay.
// Takes the stores' locks in their fixed order.
void reset_database();
