#pragma once
// The program's end and the work still in flight then: the uploads that no
// close waited for (an end on a signal, a close that could not be refused)
// are waited for a bounded time, those still running then are written down
// for the failure files, and a log-out asked before is carried out only once
// no upload needs the sign-in any more.
#include <chrono>

// A close that goes ahead while uploads run and cannot wait for them asks
// for the sign-in to be forgotten: it is, at the program's end, once the
// uploads have ended or been given up (finish_uploads_at_end). Without a
// running upload the sign-in is forgotten at once. GUI thread.
void sign_out_once_uploads_end();

// The program's end, once the application has begun to end: waits up to
// limit for the running uploads (core/runninguploads.h finish_before_end:
// what one left undone is kept for the failure files), then forgets the
// sign-in when a log-out asked for it. True when every upload had ended.
bool finish_uploads_at_end(std::chrono::milliseconds limit);

// The program's last wait, after the uploads and the saves: the transfers
// still under way stop (platform::http_transfers::stop), and the work still
// running off the GUI thread (run_off_gui_thread, run_in_background, the
// network threads' completions: a price research reading a page, a
// download; an upload its own bound gave up) is waited for up to `limit`, so that none of it reads what the
// program's end destroys. True when all of it had ended.
bool finish_background_work_at_end(std::chrono::milliseconds limit);
