#pragma once

// Every option of the tool, once: the parser reads by it and --help is
// written from it; a test holds the manual page and the README to it.

#include <span>
#include <string>
#include <string_view>

enum class option_id {
    texture_lock,
    axis_rule,
    keep_case,
    center,
    limit,
    dry_run,
    json,
    plan,
    rotate,
    mirror,
    about,
    beside,
    into,
    bake,
    only,
    except,
    only_layer,
    only_class,
    clip,
    clip_texture,
    help,
    version,
};

struct option_spec {
    option_id id;
    std::string_view name;  // "--texture-lock"
    std::string_view alias; // a short form ("-h"), or empty
    bool takes_value;       // =VALUE may follow (--center's is optional)
    bool repeatable;        // may be given again with another value
    std::string_view label; // how --help names it
    std::string_view help;  // what --help says of it, in lines
};

// The options in the order --help lists them.
std::span<const option_spec> option_table();

// The option named `name` (before any "="), or null.
const option_spec* find_option(std::string_view name);

// The options part of --help: each label, then its lines of help.
std::string option_help();
