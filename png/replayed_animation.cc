#include "png/replayed_animation.h"

#include <memory>

#include "common/output_spool.h"
#include "common/output_writer.h"
#include "common/quoted_name.h"
#include "machine/frame_replay.h"
#include "picture/apng_encode.h"
#include "picture/drawn_picture.h"
#include "picture/gif_encode.h"
#include "picture/png_encode.h"
#include "png/frame_sequence.h"
#include "png/output_rule.h"
#include "vice/snapshot_file_replay.h"

namespace memlens {

namespace {

// Encodes the frames into the output the options name.
class animation_writer final : public frame_sink {
public:
    animation_writer(const picture_options& options, const chosen_palette& palette)
        : options_(options), palette_(palette) {}

    void take(const replayed_frame& frame) override {
        if (frame.number == 1) {
            begin(palette_colors(palette_, frame.model), frame.model);
        }
        if (options_.shows_border) {
            add(frame.image);
        } else {
            add(window_of(frame.image, visible_frame_of(standard_of(frame.model))));
        }
    }

    void begin(const c64_colors& colors, vic_model model) {
        colors_ = colors;
        if (options_.sequence_folder.has_value()) {
            sequence_ = std::make_unique<frame_sequence_folder>(*options_.sequence_folder);
            return;
        }
        // The file grows with the frames: it is made on the disk.
        spool_ = std::make_unique<output_spool>(options_.output);
        if (writes_gif(options_.output)) {
            gif_ = std::make_unique<gif_encoder>(colors_, options_.scale, *spool_);
        } else {
            apng_ = std::make_unique<apng_encoder>(colors_, options_.scale, frame_delay_of(model), *spool_);
        }
    }

    void add(const indexed_image& image) {
        added_ += 1;
        if (sequence_ != nullptr) {
            sequence_->add(added_, encode_png(image, colors_, options_.scale));
        } else if (gif_ != nullptr) {
            gif_->add(image);
        } else {
            apng_->add(image);
        }
    }

    void finish() {
        if (sequence_ != nullptr) {
            sequence_->finish();
            return;
        }
        if (gif_ != nullptr) {
            gif_->finish();
        } else if (apng_ != nullptr) {
            apng_->finish();
        }
        if (spool_ != nullptr) {
            spool_->write_as(options_.output, output_replacing_rule(options_));
        }
    }

private:
    const picture_options& options_;
    const chosen_palette& palette_;
    c64_colors colors_{};
    unsigned added_ = 0;
    std::unique_ptr<frame_sequence_folder> sequence_;
    std::unique_ptr<output_spool> spool_;
    std::unique_ptr<gif_encoder> gif_;
    std::unique_ptr<apng_encoder> apng_;
};

}  // namespace

bool writes_gif(const std::string& output) {
    return output.ends_with(".gif");
}

replayed_animation write_replayed_animation(const picture_options& options, const regular_file& input,
                                            const given_replay_roms& given,
                                            const std::optional<character_rom>& character,
                                            const chosen_palette& palette) {
    replayed_animation animation;
    animation_writer writer(options, palette);
    const snapshot_file_frames replayed =
        replay_snapshot_file_frames(input, given, character, options.frame_count, writer);
    for (const std::string& note : replayed.rom_notes) {
        animation.notes.push_back(named_text(options.input, note));
    }
    for (const std::string& note : replayed.run.notes) {
        animation.notes.push_back(named_text(options.input, note));
    }
    animation.frames = replayed.run.frames;
    if (animation.frames == 0) {
        return animation;
    }
    if (replayed.run.end_reason.empty() == false) {
        animation.notes.push_back(named_text(options.input, early_end_text(replayed.run, options.frame_count)));
    }
    writer.finish();
    return animation;
}

void write_one_frame_animation(const picture_options& options, const indexed_image& still, const c64_colors& colors) {
    if (options.sequence_folder.has_value()) {
        frame_sequence_folder sequence(*options.sequence_folder);
        sequence.add(1, encode_png(still, colors, options.scale));
        sequence.finish();
    } else if (writes_gif(options.output)) {
        memory_bytes file;
        gif_encoder gif(colors, options.scale, file);
        gif.add(still);
        gif.finish();
        write_output_file(options.output, file.bytes(), output_replacing_rule(options));
    } else {
        // The instant has no time of its own: it shows for one PAL frame.
        memory_bytes file;
        apng_encoder apng(colors, options.scale, frame_delay_of(vic_model::mos6569r3), file);
        apng.add(still);
        apng.finish();
        write_output_file(options.output, file.bytes(), output_replacing_rule(options));
    }
}

}  // namespace memlens
