// glyrelay: converts an IYAGI Hangul font into a plain full-size font of
// 360 cells, dropping IYAGI's padding cells and blanking the first cell of
// every glyph set.
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr char HeaderText[] = "KSR (c) Kheun Sa Ram font header";
constexpr std::size_t HeaderLength = sizeof HeaderText - 1;
constexpr long FirstSetOffset = 224;
constexpr std::size_t CellBytes = 32;

// Each glyph set is one block of used cells followed by padding cells.
constexpr std::size_t InitialSets = 8;
constexpr std::size_t InitialBlock = 20 * CellBytes;
constexpr long InitialSkip = 3 * CellBytes;
constexpr std::size_t VowelSets = 4;
constexpr std::size_t VowelBlock = 22 * CellBytes;
constexpr long VowelSkip = 1 * CellBytes;
constexpr std::size_t FinalSets = 4;
constexpr std::size_t FinalBlock = 28 * CellBytes;
constexpr long FinalSkip = 3 * CellBytes;

// The whole font is held so that the source is read and closed before the
// destination, which may be the same file, is created. Bytes a short source
// does not supply stay zero.
unsigned char buffer1[InitialSets][InitialBlock];
unsigned char buffer2[VowelSets][VowelBlock];
unsigned char buffer3[FinalSets][FinalBlock];

// Read results are not checked: a short source converts with its missing
// bytes left zero.
template <std::size_t Sets, std::size_t Block>
void ReadBlocks(std::FILE* RF, unsigned char (&buffer)[Sets][Block], long skip)
{
    for (std::size_t i = 0; i < Sets; ++i) {
        std::fread(buffer[i], 1, Block, RF);
        std::memset(buffer[i], 0, CellBytes);
        std::fseek(RF, skip, SEEK_CUR);
    }
}

template <std::size_t Sets, std::size_t Block>
bool WriteBlocks(std::FILE* WF, const unsigned char (&buffer)[Sets][Block])
{
    for (std::size_t i = 0; i < Sets; ++i) {
        if (std::fwrite(buffer[i], Block, 1, WF) != 1) {
            return false;
        }
    }
    return true;
}

// The second of the three usage lines is the empty text.
void PrintUsage()
{
    std::printf("\nIYAGI FONT Convert to 16*16 font\n");
    std::printf("use : glyrelay [source font filename] [dest font filename]\n");
}

} // namespace

int main(int count, char* name[])
{
    char header[HeaderLength + 1] = {};
    if (count < 3) {
        PrintUsage();
        return EXIT_FAILURE;
    }

    std::FILE* RF = std::fopen(name[1], "rb");
    if (RF == nullptr) {
        std::printf("\nError : [%s] file not found \n", name[1]);
        return EXIT_FAILURE;
    }
    std::fread(header, 1, HeaderLength, RF);
    if (std::strcmp(header, HeaderText) != 0) {
        std::printf("\nError : [%s] file not IYAGI FONT \n", name[1]);
        std::fclose(RF);
        return EXIT_FAILURE;
    }
    std::fseek(RF, FirstSetOffset, SEEK_SET);
    ReadBlocks(RF, buffer1, InitialSkip);
    ReadBlocks(RF, buffer2, VowelSkip);
    ReadBlocks(RF, buffer3, FinalSkip);
    std::fclose(RF);

    std::FILE* WF = std::fopen(name[2], "wb");
    if (WF == nullptr) {
        std::printf("\nError : [%s] file can,t create \n", name[2]);
        return EXIT_FAILURE;
    }
    std::printf("\nWorking: [%s] font file load.....\n", name[1]);
    bool written = WriteBlocks(WF, buffer1) && WriteBlocks(WF, buffer2) && WriteBlocks(WF, buffer3);
    if (std::fclose(WF) != 0) {
        written = false;
    }
    if (!written) {
        std::printf("\nError : [%s] file write fail \n", name[2]);
        return EXIT_FAILURE;
    }
    std::printf("\nSuccess: [%s] make file \n", name[2]);
    return std::fflush(stdout) == 0 ? EXIT_SUCCESS : EXIT_FAILURE;
}
