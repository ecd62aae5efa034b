#pragma once
// The vehicle models of the catalogue, kept on the maker's server as
// "/models.json" and cached in modellist (cataloguestores.h).
#include "core/model.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The models the seller last asked for while their saves are on their way
// to the server (save_models); else a copy of the cached models, loading them
// first when the cache is empty: from the older registry catalogue while it
// holds models (offering to move it, cataloguemove.h), else from the server.
// Throws what the request, the JSON reader or the move throw; the cache is
// then unchanged. One load at a time; the models' lock is not held while the server
// is asked. On the GUI thread only models at hand are given: a load there is
// refused (platform::refuse_wait_on_gui_thread); a window takes the models
// through with_models (catalogueforwindow.h).
std::vector<model> get_models();

// A copy of what get_models gives when it can be had without asking the
// server (the pending copy, or the cached models); nothing when the models
// must be loaded first (get_models, off the GUI thread). Never waits for the
// server (the models' lock is only ever held briefly). Any thread.
std::optional<std::vector<model>> models_at_hand();

// Posts the list to the server; once the server answered "ok" it is the
// cached list and the older catalogue's first model is retired; any other
// reply is shown ("Failed to save models: " + reply) and the cache stays as
// it was. async true (the seller's changes): the list becomes the pending
// copy, which get_models returns, and its save is queued behind the earlier
// ones (core/savequeue.h); a refusal also drops the saves queued after it
// and the pending copy goes back to the cached list. async false (the move
// of the older catalogue, before any change of the seller): sends on the
// calling thread, and throws when the request cannot be sent.
void save_models(const std::vector<model>& models, bool async);

// Puts a model an editor returned into the models as they are once the
// editor closed (get_models; never into a copy taken before the editor's
// loop: a change refused meanwhile was rolled back, and is not sent again), in
// place of the model whose identity (model::hash) was `editing`, and queues
// the save (save_models, async). False, saving nothing, when that model is no
// longer there.
bool save_edited_model(std::uint32_t editing, const model& edited);
// The same into `models`, the models as they are once the editor closed
// taken by the caller (on the GUI thread through with_models).
bool save_edited_model(std::vector<model> models, std::uint32_t editing, const model& edited);

// What the seller is told when save_edited_model found the model no longer
// there.
std::string model_edit_not_kept(const model& edited);

// Downloads and reads the server's models (no cache involved).
std::vector<model> download_models();
