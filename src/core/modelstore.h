#pragma once
// The vehicle models of the catalogue, kept on the maker's server as
// "/models.json" and cached in modellist (cataloguestores.h).
#include "core/model.h"

#include <string>
#include <vector>

class HttpRequest;

// A copy of the cached models, loading them first when the cache is empty:
// from the older registry catalogue while it holds models (offering to move
// it, cataloguemove.h), else from the server. Throws what the request, the
// JSON reader or the move throw; the cache is then unchanged. Holds modellock
// throughout.
std::vector<model> get_models();

// Makes the list the cached list and posts it to the server; once the server
// answered "ok" the older catalogue's first model is retired. async false:
// waits for the reply and reports a refusal ("Failed to save models: " +
// reply) and throws when the request cannot be sent; async true: returns at
// once, reads the token (renewed when it has expired) and sends off the
// calling thread and reports through on_models_saved (a failure to send
// reaches the user with the caption "Exception").
void save_models(const std::vector<model>& models, bool async);

// Completion of the asynchronous save.
void on_models_saved(HttpRequest* request, const std::string& reply);

// Downloads and reads the server's models (no cache involved).
std::vector<model> download_models();
