// A 24-megapixel camera picture taken sideways (EXIF orientation 6) made
// ready for the listing: turned upright, cropped to the centred square,
// watermarked, its 90 x 60 thumbnail made, and saved as JPEG. Measured
// against its floor, the same steps written straight on libvips' C API in
// one process (one pipeline, no intermediate files): the counter "ratio" of
// BM_camera_picture_vs_libvips (ours / the floor, medians of alternated
// runs) is the figure to hold, at most 1.1. Beside it, the vips
// command-line tools doing the same (one process and one intermediate file
// per step) and the toolkit's own loops. No display needed.
#include "pictures/pictureops.h"

#include "pictureengine/vipsimage.h"

#include "median.h"

#include <benchmark/benchmark.h>
#include <wx/imagjpeg.h>
#include <wx/imagpng.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const int picture_width = 6000;
const int picture_height = 4000;

struct bench_files {
    fs::path folder;
    std::string picture, watermark;

    bench_files()
    {
        pictureengine::start_vips();
        char name[] = "/tmp/pw-bench-pictures-XXXXXX";
        if (!::mkdtemp(name))
            throw std::runtime_error("no temporary folder");
        folder = name;
        picture = (folder / "camera.jpg").string();
        watermark = (folder / "watermark.png").string();
        // A photo-like picture: smooth colour gradients with sensor noise,
        // about as large as a camera's JPEG.
        vips::VImage xy = vips::VImage::xyz(picture_width, picture_height);
        vips::VImage x = xy[0], y = xy[1];
        vips::VImage r = x * (255.0 / picture_width);
        vips::VImage g = y * (255.0 / picture_height);
        vips::VImage b = ((x + y) * (255.0 / (picture_width + picture_height)));
        vips::VImage noise = vips::VImage::gaussnoise(picture_width, picture_height,
                                                      vips::VImage::option()->set("sigma", 12.0));
        vips::VImage image = (r.bandjoin(g).bandjoin(b) + noise).cast(VIPS_FORMAT_UCHAR);
        image = image.copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
        image.set("orientation", 6);
        image.write_to_file(picture.c_str(), vips::VImage::option()->set("Q", 92));
        // A 300 x 100 watermark, half transparent.
        vips::VImage mark = vips::VImage::black(300, 100, vips::VImage::option()->set("bands", 3)) + 255;
        mark = mark.bandjoin(vips::VImage::black(300, 100) + 128).cast(VIPS_FORMAT_UCHAR);
        mark.copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB)).write_to_file(watermark.c_str());
        if (exif_orientation(wxString(picture)) != 6)
            throw std::runtime_error("the generated picture has no orientation 6");
    }
    ~bench_files()
    {
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }
};

double seconds_since(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

const bench_files& shared_files()
{
    static const bench_files files;
    return files;
}

void BM_camera_picture_vs_vips_tools(benchmark::State& state)
{
    const bench_files& files = shared_files();
    const wxImage watermark = load_stored_picture(wxString(files.watermark));
    // Upright the picture is 4000 x 6000; its square is 4000 at y = 1000,
    // and the watermark goes to its bottom-right corner.
    const std::string f = files.folder.string();
    const std::string tools =
        "cd '" + f + "' && vips autorot camera.jpg up.v && vips extract_area up.v square.v 0 1000 4000 4000"
        " && vips composite2 square.v watermark.png marked.v over --x 3700 --y 3900"
        " && vips jpegsave marked.v tools.jpg --strip"
        " && vipsthumbnail camera.jpg --size 60x60 --smartcrop centre -o thumb.jpg"
        " && rm -f up.v square.v marked.v";
    double ours = 0, theirs = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const bool saved = prepare_picture(wxString(files.picture), 0, 1, watermark, wxString(f + "/ours.jpg"));
        const wxImage thumbnail = make_photo_thumbnail(wxString(files.picture), 0, 1);
        const double our_time = seconds_since(start);
        if (!saved || !thumbnail.IsOk()) {
            state.SkipWithError("the picture was not prepared");
            break;
        }
        const auto tools_start = std::chrono::steady_clock::now();
        if (std::system(tools.c_str()) != 0) {
            state.SkipWithError("the vips tools failed");
            break;
        }
        const double tools_time = seconds_since(tools_start);
        state.SetIterationTime(our_time);
        ours += our_time;
        theirs += tools_time;
    }
    if (theirs > 0) {
        state.counters["ours_ms"] = 1000 * ours / double(state.iterations());
        state.counters["tools_ms"] = 1000 * theirs / double(state.iterations());
        state.counters["ratio"] = ours / theirs;
    }
}

// The floor: the five steps on libvips' C API, as little as the library
// needs for them. The picture is decoded once and turned upright, the
// square cut out, the watermark blended over its corner (only that corner
// is blended) and the result saved; the thumbnail is shrunk while the JPEG
// is decoded, turned and cropped by vips_thumbnail, and its pixels copied
// out. Every step runs in this process; nothing goes through a file but
// the picture read and the picture saved.
bool libvips_floor(const char* picture, VipsImage* mark, const char* out)
{
    std::vector<VipsImage*> images;
    auto keep = [&](VipsImage* image) {
        images.push_back(image);
        return image;
    };
    VipsImage *in = nullptr, *up = nullptr, *square = nullptr, *corner = nullptr, *blended = nullptr,
              *blended_rgb = nullptr, *marked = nullptr, *thumb = nullptr;
    bool ok = vips_jpegload(picture, &in, nullptr) == 0 && keep(in) && vips_autorot(in, &up, nullptr) == 0 &&
              keep(up);
    const int side = ok ? std::min(up->Xsize, up->Ysize) : 0;
    const int x = ok ? (up->Xsize - side) / 2 : 0, y = ok ? (up->Ysize - side) / 2 : 0;
    ok = ok && vips_extract_area(up, &square, x, y, side, side, nullptr) == 0 && keep(square) &&
         vips_extract_area(square, &corner, side - mark->Xsize, side - mark->Ysize, mark->Xsize, mark->Ysize,
                           nullptr) == 0 &&
         keep(corner) && vips_composite2(corner, mark, &blended, VIPS_BLEND_MODE_OVER, nullptr) == 0 &&
         keep(blended) && vips_extract_band(blended, &blended_rgb, 0, "n", 3, nullptr) == 0 && keep(blended_rgb) &&
         vips_insert(square, blended_rgb, &marked, side - mark->Xsize, side - mark->Ysize, nullptr) == 0 &&
         keep(marked) && vips_jpegsave(marked, out, "Q", pictureengine::saved_picture_quality, "strip", TRUE, nullptr) == 0;
    ok = ok && vips_thumbnail(picture, &thumb, 60, "height", 60, "size", VIPS_SIZE_FORCE, "crop",
                              VIPS_INTERESTING_CENTRE, nullptr) == 0 && keep(thumb);
    if (ok) {
        size_t size = 0;
        void* pixels = vips_image_write_to_memory(thumb, &size);
        ok = pixels != nullptr;
        g_free(pixels);
    }
    for (VipsImage* image : images)
        g_object_unref(image);
    if (!ok)
        vips_error_clear();
    return ok;
}

// The processor time of the whole process (vips works on threads of its own).
double process_seconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// The program's pipeline and the floor in every iteration, which of the two
// goes first alternating; the ratio of their medians.
void BM_camera_picture_vs_libvips(benchmark::State& state)
{
    const bench_files& files = shared_files();
    const wxImage watermark = load_stored_picture(wxString(files.watermark));
    VipsImage* mark = vips_image_new_from_file(files.watermark.c_str(), "access", VIPS_ACCESS_RANDOM, nullptr);
    if (!mark || vips_image_wio_input(mark) != 0) {
        state.SkipWithError("the watermark was not read");
        return;
    }
    const std::string ours_out = (files.folder / "ours.jpg").string(), floor_out = (files.folder / "floor.jpg").string();
    std::vector<double> ours, floor, ours_cpu, floor_cpu;
    bool odd = false;
    for (auto _ : state) {
        auto run_ours = [&] {
            const auto start = std::chrono::steady_clock::now();
            const double cpu = process_seconds();
            const bool saved = prepare_picture(wxString(files.picture), 0, 1, watermark, wxString(ours_out));
            const wxImage thumbnail = make_photo_thumbnail(wxString(files.picture), 0, 1);
            ours_cpu.push_back(process_seconds() - cpu);
            ours.push_back(seconds_since(start));
            return saved && thumbnail.IsOk();
        };
        auto run_floor = [&] {
            const auto start = std::chrono::steady_clock::now();
            const double cpu = process_seconds();
            const bool saved = libvips_floor(files.picture.c_str(), mark, floor_out.c_str());
            floor_cpu.push_back(process_seconds() - cpu);
            floor.push_back(seconds_since(start));
            return saved;
        };
        const bool ok = (odd = !odd) ? run_ours() && run_floor() : run_floor() && run_ours();
        if (!ok) {
            state.SkipWithError("the picture was not prepared");
            break;
        }
        state.SetIterationTime(ours.back());
    }
    g_object_unref(mark);
    if (!ours.empty() && ours.size() == floor.size()) {
        state.counters["ours_ms"] = 1000 * median(ours);
        state.counters["floor_ms"] = 1000 * median(floor);
        state.counters["ratio"] = median(ours) / median(floor);
        // The processor time of all threads, which a busy machine stretches less.
        state.counters["cpu_ratio"] = median(ours_cpu) / median(floor_cpu);
    }
}

// The same work in loops over wxImage (the toolkit's JPEG loader and
// saver), for the choice of library: upright, square, watermark blended by
// hand, thumbnail scaled from the full picture.
void BM_camera_picture_with_wximage(benchmark::State& state)
{
    const bench_files& files = shared_files();
    if (!wxImage::FindHandler(wxBITMAP_TYPE_JPEG))
        wxImage::AddHandler(new wxJPEGHandler);
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    wxImage mark;
    mark.LoadFile(wxString(files.watermark));
    const std::string out = (files.folder / "wx.jpg").string();
    for (auto _ : state) {
        wxImage picture;
        picture.LoadFile(wxString(files.picture), wxBITMAP_TYPE_JPEG);
        picture = picture.Rotate90(true);
        const wxRect square = auto_crop_rect(1, 0, picture.GetSize());
        picture = picture.GetSubImage(square);
        const int x0 = picture.GetWidth() - mark.GetWidth(), y0 = picture.GetHeight() - mark.GetHeight();
        for (int y = 0; y < mark.GetHeight(); ++y)
            for (int x = 0; x < mark.GetWidth(); ++x) {
                const int a = mark.HasAlpha() ? mark.GetAlpha(x, y) : 255;
                unsigned char* p = picture.GetData() + ((y0 + y) * picture.GetWidth() + x0 + x) * 3;
                const unsigned char* m = mark.GetData() + (y * mark.GetWidth() + x) * 3;
                for (int c = 0; c < 3; ++c)
                    p[c] = static_cast<unsigned char>(p[c] + (m[c] - p[c]) * a / 255);
            }
        const wxImage thumbnail = picture.Scale(60, 60, wxIMAGE_QUALITY_HIGH);
        benchmark::DoNotOptimize(thumbnail.GetData());
        picture.SaveFile(wxString(out), wxBITMAP_TYPE_JPEG);
    }
}

// The photo list's thumbnail alone: vips shrinks the JPEG while decoding it,
// the toolkit decodes the whole picture and scales it down.
void BM_thumbnail_vips(benchmark::State& state)
{
    const bench_files& files = shared_files();
    for (auto _ : state)
        benchmark::DoNotOptimize(make_photo_thumbnail(wxString(files.picture), 0, 1).GetData());
}

void BM_thumbnail_wximage(benchmark::State& state)
{
    const bench_files& files = shared_files();
    if (!wxImage::FindHandler(wxBITMAP_TYPE_JPEG))
        wxImage::AddHandler(new wxJPEGHandler);
    for (auto _ : state) {
        wxImage picture;
        picture.LoadFile(wxString(files.picture), wxBITMAP_TYPE_JPEG);
        picture = picture.Rotate90(true).GetSubImage(auto_crop_rect(1, 0, wxSize(4000, 6000)));
        benchmark::DoNotOptimize(picture.Scale(60, 60, wxIMAGE_QUALITY_HIGH).GetData());
    }
}

}

BENCHMARK(BM_thumbnail_vips)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_thumbnail_wximage)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_camera_picture_with_wximage)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_camera_picture_vs_libvips)->UseManualTime()->Iterations(7)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_camera_picture_vs_vips_tools)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
