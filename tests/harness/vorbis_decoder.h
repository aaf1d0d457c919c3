/*
 * Decodes a whole Ogg Vorbis file held in memory into mono samples at the game's rate.
 * libvorbisfile pulls bytes through callbacks that share one cursor, each decoded block is mixed
 * down as it arrives, and the rate is converted once at the end.
 */
#pragma once
// The game decodes its compressed spoken lines with the sound device's library; tests
// without a device decode them with libvorbisfile, so a mix or a check hears real speech.
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstring>

#include "media/synth.h"

namespace sp::testing {

// Returns an empty string on success, otherwise a one-line fault; out is written only on success.
inline std::string decodeVorbis(const std::vector<std::uint8_t>& file, std::vector<float>& out) {
    struct Mem {
        const std::vector<std::uint8_t>* f;
        std::size_t at = 0;
    } mem{&file};
    ov_callbacks io{};
    io.read_func = [](void* p, size_t size, size_t n, void* src) -> size_t {
        auto* m = static_cast<Mem*>(src);
        // Clipped to what is left, so the cursor never passes the end, where a read gives 0.
        std::size_t want = std::min(size * n, m->f->size() - m->at);
        std::memcpy(p, m->f->data() + m->at, want);
        m->at += want;
        return size ? want / size : 0;
    };
    io.seek_func = [](void* src, ogg_int64_t off, int whence) -> int {
        auto* m = static_cast<Mem*>(src);
        ogg_int64_t base = whence == SEEK_SET   ? 0
                           : whence == SEEK_CUR ? ogg_int64_t(m->at)
                                                : ogg_int64_t(m->f->size());
        // The end itself is allowed, since the library seeks there to learn the length.
        if (base + off < 0 || base + off > ogg_int64_t(m->f->size())) return -1;
        m->at = std::size_t(base + off);
        return 0;
    };
    io.tell_func = [](void* src) -> long { return long(static_cast<Mem*>(src)->at); };
    OggVorbis_File vf;
    if (ov_open_callbacks(&mem, &vf, nullptr, 0, io) != 0) return "not an Ogg Vorbis file";
    vorbis_info* info = ov_info(&vf, -1);
    int rate = int(info->rate), channels = info->channels;
    std::vector<float> in;
    for (;;) {
        float** pcm;
        int section;
        long n = ov_read_float(&vf, &pcm, 4096, &section);
        if (n < 0) {
            ov_clear(&vf);
            return "damaged Ogg Vorbis data";
        }
        if (n == 0) break;
        for (long i = 0; i < n; ++i) {
            float s = 0;
            // Channels are averaged: 0.5 and 0.1 give 0.3.
            for (int c = 0; c < channels; ++c) s += pcm[c][i];
            in.push_back(s / float(channels));
        }
    }
    ov_clear(&vf);
    out = sfx::toGameRate(in, rate);
    return "";
}

}  // namespace sp::testing
