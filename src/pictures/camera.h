#pragma once
// The one camera on USB. camera::reset ends the held camera and opens the
// first connected one again; `ref` is null when no camera is connected.
class camera {
public:
    camera();
    ~camera();
    camera(const camera&) = delete;
    camera& operator=(const camera&) = delete;

    // Always rebuilds the holder; never returns null.
    static camera* reset();

    void* ref = nullptr;   // the camera SDK's reference
};

// The camera's object events on the listing page (context: the main window);
// downloads a transferred picture and adds it to the listing. Returns 0.
unsigned on_camera_object_event(unsigned event, void* item, void* context);
