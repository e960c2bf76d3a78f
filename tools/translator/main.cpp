// The translator for one game: VX_TRANSLATOR_DESCRIPTOR names the game's
// descriptor, linked in from the game's own sources.
#include "runtime/platform.h"
#include "tools/translator/translator.h"

extern const game_descriptor VX_TRANSLATOR_DESCRIPTOR;

int main(int argc, char** argv) {
    platform_init_process(&argc, &argv);
    return translator_main(argc, argv, VX_TRANSLATOR_DESCRIPTOR);
}
