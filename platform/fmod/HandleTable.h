#pragma once
// Generation-counted handles that callers hold as plain object pointers.
//
// A handle points at one of a block of empty cells, cell = slot * generations + generation % generations.
// Every handle is a real object that is never freed, so calling through a stale one is defined, and it is
// told apart from its slot's later occupants until the slot has been reused `generations` times. Slots
// never used are taken before freed ones, and freed ones oldest first, which makes that take as long as
// possible.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

namespace FMOD::detail {

template <class Api, class Data> class HandleTable {
public:
    HandleTable(std::uint32_t slots, std::uint32_t generations)
        : slots_(slots), generations_(generations),
          cells_(new Cell[static_cast<std::size_t>(slots) * generations]), entries_(slots) {}

    // Null when every slot is taken.
    Api* add(std::unique_ptr<Data> data) {
        std::uint32_t slot;
        if (fresh_ < slots_) {
            slot = fresh_++;
        } else if (!free_.empty()) {
            slot = free_.front();
            free_.pop_front();
        } else {
            return nullptr;
        }
        entries_[slot].data = std::move(data);
        return cell(slot);
    }

    // The data behind a live handle; null for stale, foreign or null pointers.
    Data* get(const void* handle) const {
        std::uint32_t slot;
        return locate(handle, slot) ? entries_[slot].data.get() : nullptr;
    }

    // Takes the data out; the handle is stale from now on.
    std::unique_ptr<Data> remove(const void* handle) {
        std::uint32_t slot;
        if (!locate(handle, slot)) return nullptr;
        Entry& entry = entries_[slot];
        std::unique_ptr<Data> data = std::move(entry.data);
        ++entry.generation;
        free_.push_back(slot);
        return data;
    }

    // Whether the pointer lies in this table's cells (live or stale).
    bool owns(const void* handle) const {
        const auto p = reinterpret_cast<std::uintptr_t>(handle);
        const auto base = reinterpret_cast<std::uintptr_t>(cells_.get());
        return p >= base && p < base + static_cast<std::uintptr_t>(slots_) * generations_;
    }

private:
    struct Cell final : Api {};
    static_assert(sizeof(Cell) == 1, "handle classes hold no data");

    struct Entry {
        std::uint32_t generation = 0;
        std::unique_ptr<Data> data;
    };

    Api* cell(std::uint32_t slot) {
        return &cells_[static_cast<std::size_t>(slot) * generations_ +
                       entries_[slot].generation % generations_];
    }

    bool locate(const void* handle, std::uint32_t& slot) const {
        if (!owns(handle)) return false;
        const std::size_t index =
            reinterpret_cast<std::uintptr_t>(handle) - reinterpret_cast<std::uintptr_t>(cells_.get());
        slot = static_cast<std::uint32_t>(index / generations_);
        const Entry& entry = entries_[slot];
        return entry.data && entry.generation % generations_ == index % generations_;
    }

    const std::uint32_t slots_;
    const std::uint32_t generations_;
    std::unique_ptr<Cell[]> cells_;
    std::vector<Entry> entries_;
    std::deque<std::uint32_t> free_;
    std::uint32_t fresh_ = 0;
};

} // namespace FMOD::detail
