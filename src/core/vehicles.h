#pragma once
// The maker's vehicles database ("/media/vehicles.json"): every make, year,
// model and submodel the vehicle pages offer. Downloaded in the background
// at start-up; later callers wait for that download.
#include <nlohmann/json.hpp>

#include <memory>
#include <string>

// The parsed database; never changed once parsed, so a holder reads it
// without a lock, and it stays whole while the database is forgotten.
using vehicles_database = std::shared_ptr<const nlohmann::json>;

// The parsed database (null until parsed, and from a prefetch that did not
// find it parsed). prefetch true starts the
// background download unless the database is parsed or its reply is already
// waiting, and returns at once. prefetch false waits for a running download,
// then parses its reply, downloading synchronously when there is none.
// Throws what the synchronous request and the parser throw; the next call
// then tries again. The gate (vehiclesready) is given back on every way out,
// also when the background download fails.
vehicles_database get_vehicles(bool prefetch);

// The parsed database, or null while it is not parsed (also while a
// download or a parse is under way). Never waits: what the GUI thread asks
// before it sends the waiting forms above off to another thread.
vehicles_database parsed_vehicles();

// Waits for a running download; whether the database is parsed or a
// downloaded reply waits to be parsed (tests).
bool vehicles_at_hand_for_tests();

// Forgets the database and any waiting reply (waits for a running download first).
void reset_vehicles_for_tests();
