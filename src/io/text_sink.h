#pragma once

// An output gathered in memory, for what is written only to be read again
// (a prefab placed for a bake, a test's output).

#include <string>
#include <string_view>

#include "io/run_system.h"

class text_sink : public output_sink {
public:
    bool open(const std::string&, std::string&) override { return true; }
    bool write(std::string_view data, std::string&) override
    {
        text.append(data);
        return true;
    }
    bool commit(std::string&) override { return true; }
    void abandon() override {}
    bool replacing() const override { return false; }

    std::string text;
};
