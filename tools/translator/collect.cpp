#include "tools/translator/collect.h"

#include <algorithm>
#include <set>

const insn& insn_cache::at(uint32_t address) {
    auto found = by_address.find(address);
    if (found != by_address.end()) return found->second;
    return by_address.emplace(address, decode(*image, address)).first->second;
}

static bool writes_destination(const insn& i) {
    switch (i.kind) {
    case op::move: case op::clr: case op::addq: case op::subq: case op::scc: case op::tas:
    case op::neg: case op::negx: case op::not_: case op::nbcd:
    case op::ori: case op::andi: case op::subi: case op::addi: case op::eori:
    case op::bchg: case op::bclr: case op::bset: case op::shift_mem: case op::move_from_sr:
        return true;
    case op::and_: case op::or_: case op::add: case op::sub:
        return i.flag;
    case op::eor:
        return true;
    case op::movem:
        return !i.flag;
    default:
        return false;
    }
}

// Whether one access at a, as the bus sees it (24 bits, a word without bit
// 0), touches the bank register's 16 bytes.
static bool touches_bank_register(uint32_t a, int size) {
    a &= size == 1 ? 0xFFFFFFu : 0xFFFFFEu;
    return a >= 0x2FFFF0 && a <= 0x2FFFFF;
}

bool writes_bank_register(const insn& i) {
    if (region_of(i.address) != region_banked || !writes_destination(i)) return false;
    // Only absolute destinations are known here; the PC-relative modes
    // cannot be written.
    if (i.dst.mode != ea_absl && i.dst.mode != ea_absw) return false;
    int count = 1;
    if (i.kind == op::movem) {
        count = 0;
        for (int k = 0; k < 16; k++) count += i.data >> k & 1;
    }
    // Every word of every transfer, each formed from the full address.
    uint32_t a = i.dst.value;
    for (int k = 0; k < count; k++) {
        if (i.size == 1) {
            if (touches_bank_register(a, 1)) return true;
        } else {
            for (int w = 0; w < i.size; w += 2)
                if (touches_bank_register(a + uint32_t(w), 2)) return true;
        }
        a += i.size;
    }
    return false;
}

flow_info flow_of(const insn& i) {
    flow_info f;
    auto branch = [&](bool falls) {
        f.falls_through = falls;
        f.target = i.target;
        f.native_target = (i.target & 1) == 0 && region_of(i.target) == region_of(i.address);
    };
    switch (i.kind) {
    case op::bra: branch(false); break;
    case op::bcc: case op::dbcc: branch(true); break;
    case op::bsr: case op::jsr: f.falls_through = false; f.resume_next = true; break;
    case op::jmp: case op::rts: case op::rte: case op::rtr:
    case op::illegal: case op::line_a: case op::line_f: case op::past_end:
        f.falls_through = false;
        break;
    case op::move_to_sr: case op::andi_sr: case op::ori_sr: case op::eori_sr: case op::stop: case op::trap:
        f.falls_through = false;
        f.resume_next = true;
        break;
    case op::chk: case op::divu: case op::divs: case op::trapv:
        f.resume_next = true;
        break;
    default:
        break;
    }
    if (writes_bank_register(i)) {
        f.falls_through = false;
        f.resume_next = true;
    }
    return f;
}

bool self_exit(const insn& i, emitter_available available) {
    return i.kind == op::past_end || !available(i.kind);
}

std::vector<uint32_t> usable_roots(const std::vector<uint32_t>& roots) {
    std::vector<uint32_t> out;
    for (uint32_t a : roots) {
        if (a >= 0xC00000 && a <= 0xCFFFFF) a = 0xC00000 + (a & 0x1FFFF);
        if ((a & 1) || !translatable(a)) continue;
        out.push_back(a);
    }
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

static bool constant_target(const insn& i, uint32_t& target) {
    switch (i.kind) {
    case op::bsr:
        target = i.target;
        return true;
    case op::jsr: case op::jmp:
        if (i.src.mode != ea_absw && i.src.mode != ea_absl && i.src.mode != ea_pcdisp) return false;
        target = i.src.value;
        return true;
    default:
        return false;
    }
}

std::vector<uint32_t> close_roots(insn_cache& cache, const std::vector<uint32_t>& given, emitter_available available) {
    std::vector<uint32_t> roots = usable_roots(given);
    std::unordered_map<uint32_t, bool> seen;
    std::vector<uint32_t> work(roots.begin(), roots.end());
    std::vector<uint32_t> found;
    while (!work.empty()) {
        uint32_t a = work.back();
        work.pop_back();
        if (seen[a]) continue;
        seen[a] = true;
        const insn& i = cache.at(a);
        if (self_exit(i, available)) continue;
        flow_info f = flow_of(i);
        if (f.falls_through) work.push_back(next_address(i));
        if (f.native_target) work.push_back(f.target);
        if (f.resume_next && translatable(next_address(i))) work.push_back(next_address(i));
        uint32_t target;
        if (constant_target(i, target)) {
            std::vector<uint32_t> one = usable_roots({target});
            if (!one.empty()) {
                found.push_back(one[0]);
                work.push_back(one[0]);
            }
        }
    }
    roots.insert(roots.end(), found.begin(), found.end());
    std::sort(roots.begin(), roots.end());
    roots.erase(std::unique(roots.begin(), roots.end()), roots.end());
    return roots;
}

collection collect_routines(insn_cache& cache, std::vector<uint32_t> roots, emitter_available available) {
    std::sort(roots.begin(), roots.end());
    roots.erase(std::unique(roots.begin(), roots.end()), roots.end());

    collection out;
    std::unordered_map<uint32_t, int> owner;
    std::vector<uint32_t> kept;
    // A root whose first instruction exits to itself would send the
    // scheduler straight back to it: the interpreter runs it instead.
    auto startable = [&](uint32_t a) { return translatable(a) && !self_exit(cache.at(a), available); };
    for (uint32_t root : roots) {
        if (!startable(root)) {
            out.dropped_roots.push_back(root);
            continue;
        }
        owner[root] = int(kept.size());
        kept.push_back(root);
    }

    // kept grows while it is walked: code cut off by the length limit is
    // continued by a routine of its own, made after the given roots. Later
    // routines stop at such a continuation, so that a loop longer than the
    // limit is not cut again at every place round it.
    std::set<uint32_t> continuations;
    for (size_t id = 0; id < kept.size(); id++) {
        routine_info r;
        r.root = kept[id];
        std::set<uint32_t> code;
        std::set<uint32_t> cut;  // reached, but past the limit
        std::vector<uint32_t> entries{r.root};
        std::vector<uint32_t> work{r.root};
        while (!work.empty()) {
            std::set<uint32_t> resume;
            while (!work.empty()) {
                uint32_t a = work.back();
                work.pop_back();
                if (code.count(a)) continue;
                if (code.size() >= max_routine_instructions || (a != r.root && continuations.count(a))) {
                    cut.insert(a);
                    continue;
                }
                code.insert(a);
                const insn& i = cache.at(a);
                if (self_exit(i, available)) continue;
                flow_info f = flow_of(i);
                if (f.falls_through) work.push_back(next_address(i));
                if (f.native_target) {
                    work.push_back(f.target);
                    if (f.target <= a) resume.insert(f.target);
                }
                if (f.resume_next) resume.insert(next_address(i));
            }
            // Resume points become entries (and their code is collected)
            // unless a root or an earlier routine already owns them.
            for (uint32_t p : resume) {
                if (owner.count(p) || !startable(p)) continue;
                owner[p] = int(id);
                entries.push_back(p);
                work.push_back(p);
            }
        }
        // What the limit left out is reached through exits; each such
        // address that no routine owns yet starts a routine of its own.
        for (uint32_t p : cut) {
            auto o = owner.find(p);
            if (o != owner.end() && o->second == int(id))
                entries.erase(std::find(entries.begin(), entries.end(), p));
            else if (o != owner.end() || !startable(p))
                continue;
            owner[p] = int(kept.size());
            kept.push_back(p);
            continuations.insert(p);
        }
        std::sort(entries.begin(), entries.end());
        r.entries = std::move(entries);
        r.code.assign(code.begin(), code.end());
        out.routines.push_back(std::move(r));
    }
    std::sort(out.routines.begin(), out.routines.end(),
              [](const routine_info& a, const routine_info& b) { return a.root < b.root; });
    return out;
}
