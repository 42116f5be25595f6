#include "platform/system/ProgramSymbols.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace crashreport::programsymbols {

namespace {

struct Function
{
    std::uintptr_t start;
    std::uintptr_t size;
    const char *name;   // in the mapped file
};

// Sorted by start; made once and never freed, so that a fault while the process ends still finds it.
const Function *g_functions = nullptr;
std::size_t g_count = 0;
std::uintptr_t g_bias = 0;           // where the executable was loaded (0 for a fixed-address one)
char g_executable[4096];

int main_program_bias(dl_phdr_info *info, size_t, void *data)
{
    *static_cast<std::uintptr_t *>(data) = info->dlpi_addr;
    return 1;   // the first entry is the main program
}

// The functions of the ELF file mapped at `file` (`size` bytes), or none when it is not a native 64-bit ELF file or
// has no symbol table. Every offset is checked against the file's size.
std::vector<Function> read_functions(const char *file, std::size_t size)
{
    std::vector<Function> functions;
    if (size < sizeof(Elf64_Ehdr))
        return functions;
    Elf64_Ehdr header;
    std::memcpy(&header, file, sizeof header);
    if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_ident[EI_CLASS] != ELFCLASS64
        || header.e_ident[EI_DATA] != (__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__ ? ELFDATA2LSB : ELFDATA2MSB)
        || header.e_shentsize != sizeof(Elf64_Shdr) || header.e_shoff > size
        || header.e_shnum > (size - header.e_shoff) / sizeof(Elf64_Shdr))
        return functions;
    const auto section = [&](std::size_t index) {
        Elf64_Shdr s;
        std::memcpy(&s, file + header.e_shoff + index * sizeof(Elf64_Shdr), sizeof s);
        return s;
    };
    for (std::size_t i = 0; i < header.e_shnum; ++i) {
        const Elf64_Shdr symbols = section(i);
        if (symbols.sh_type != SHT_SYMTAB || symbols.sh_link >= header.e_shnum
            || symbols.sh_entsize != sizeof(Elf64_Sym) || symbols.sh_offset > size
            || symbols.sh_size > size - symbols.sh_offset)
            continue;
        const Elf64_Shdr strings = section(symbols.sh_link);
        if (strings.sh_offset > size || strings.sh_size > size - strings.sh_offset || strings.sh_size == 0
            || file[strings.sh_offset + strings.sh_size - 1] != 0)
            continue;
        const std::size_t count = symbols.sh_size / sizeof(Elf64_Sym);
        functions.reserve(count / 2);
        for (std::size_t n = 0; n < count; ++n) {
            Elf64_Sym symbol;
            std::memcpy(&symbol, file + symbols.sh_offset + n * sizeof(Elf64_Sym), sizeof symbol);
            if (ELF64_ST_TYPE(symbol.st_info) != STT_FUNC || symbol.st_shndx == SHN_UNDEF || symbol.st_size == 0
                || symbol.st_name == 0 || symbol.st_name >= strings.sh_size)
                continue;
            functions.push_back({symbol.st_value, symbol.st_size, file + strings.sh_offset + symbol.st_name});
        }
        break;
    }
    std::sort(functions.begin(), functions.end(),
              [](const Function &a, const Function &b) { return a.start < b.start; });
    return functions;
}

const Function *function_at(std::uintptr_t address)
{
    const Function *end = g_functions + g_count;
    const Function *it = std::upper_bound(g_functions, end, address,
                                          [](std::uintptr_t a, const Function &f) { return a < f.start; });
    if (it == g_functions)
        return nullptr;
    --it;
    return address - it->start < it->size ? it : nullptr;
}

}  // namespace

void load()
{
    static bool loaded = false;
    if (loaded)
        return;
    loaded = true;
    const ssize_t length = ::readlink("/proc/self/exe", g_executable, sizeof g_executable - 1);
    g_executable[length > 0 ? length : 0] = 0;
    const int fd = ::open("/proc/self/exe", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return;
    struct stat info{};
    if (::fstat(fd, &info) != 0 || info.st_size <= 0) {
        ::close(fd);
        return;
    }
    const std::size_t size = static_cast<std::size_t>(info.st_size);
    void *map = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    ::close(fd);
    if (map == MAP_FAILED)
        return;
    const std::vector<Function> functions = read_functions(static_cast<const char *>(map), size);
    if (functions.empty()) {
        ::munmap(map, size);   // nothing points into it
        return;
    }
    auto *table = new Function[functions.size()];
    std::copy(functions.begin(), functions.end(), table);
    g_functions = table;
    g_count = functions.size();
    // The names stay in the mapping, which stays for the life of the process; only the pages read are loaded.
    ::dl_iterate_phdr(main_program_bias, &g_bias);
}

const char *executable()
{
    return g_executable;
}

bool find(const void *address, const char **name, unsigned long *offset)
{
    const auto at = reinterpret_cast<std::uintptr_t>(address);
    if (g_count == 0 || at < g_bias)
        return false;
    const std::uintptr_t relative = at - g_bias;
    // A return address may lie just past the end of a function that ends with a call.
    const Function *function = function_at(relative);
    if (!function && relative > 0)
        function = function_at(relative - 1);
    if (!function)
        return false;
    *name = function->name;
    *offset = static_cast<unsigned long>(relative - function->start);
    return true;
}

}  // namespace crashreport::programsymbols
