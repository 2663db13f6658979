// SPDX-License-Identifier: GPL-2.0-or-later
// The help pages: the rules of the game in the chosen language, with a coloured legend
// of the items on page 2.
#include "shell/help.h"

#include "console/console.h"
#include "display/screen_text.h"
#include "flow/key_waits.h"
#include "match/state.h"

namespace zandrovia {

namespace {

// Shows two bilingual pages of text from constant tables that pair a screen row with its wording.
// showHelp draws the heading once on rows 1 and 2, then swaps only the rows below it, and
// writePage puts one table on the screen in the current colour. Coloured details are painted over
// text that is already there, so the page has to be written before its highlights or legend. The
// language is read from the shared state and colours carry over from call to call, which is why
// the order of the setColour calls matters.
struct HelpLine {
    // Stays within 3..23: rows 1 and 2 hold the heading, and showHelp blanks just 3..23 between
    // the pages.
    int row;
    // English first, Spanish second, in UTF-8.
    Wording text;           // nullptr: the row stays empty in that language
};

// The ☺ becomes code 1 of the code page: the glyph players have on the Board.
// clang-format off
const HelpLine PAGE_1[] = {
    {3, {" Player moves the ☺ character. The goal is to defeat all enemy",
         " El jugador mueve el caracter ☺. El objetivo es derrotar a los jugadores"}},
    {4, {"players. Lower their energies to zero using your guns and other items.",
         "oponentes restándoles energía a base de disparos u otros ítems."}},
    {6, {" Battles are set on a 100x70 playfield. Each player has a screen of their own.",
         " Las contiendas se llevan a cabo en un área de juego de 100x70 unidades. Cada"}},
    {7, {"Keep an eye on the other players' screens to see what are they doing.",
         "jugador tiene su propia pantalla y puede ver qué hacen sus oponentes en sus"}},
    {8, {"Players can shoot only one bullet at a time. You cannot shoot again until",
         "respectivas pantallas. El jugador dispara un solo proyectil por vez, no"}},
    {9, {"your previous bullet hits something and disappears. You shoot in the last",
         "pudiendo volver a disparar hasta que el anterior proyectil haya dado contra"}},
    {10, {"direction pressed.",
          "algo. El disparo se efectúa en la última dirección que presionó el jugador."}},
    {11, {" When shot, the player loses energy and is randomly relocated on the board.",
          "Al recibir un impacto, el jugador pierde energía y es reubicado al azar."}},
    {13, {" The indicators are displayed at the right of the screen. You can see each",
          " En la parte derecha de la pantalla se pueden visualizar la energía, las"}},
    {14, {"players' energy, coordinates, amount of gold ($) and bullet speed (***).",
          "coordenadas, la cantidad de oro ($) y la velocidad (***) de cada jugador."}},
    {15, {"Gather 10 gold coins to increase the speed of your bullets to a maximum",
          "Cada vez que un jugador recolecta 10 monedas de oro, la velocidad de su"}},
    {16, {"of three asterisks.", "disparo se incrementa hasta un máximo de tres asteriscos."}},
    {18, {" If you lost an enemy just check their coordinates. You may find certain",
          " Una buena técnica para hallar a un oponente es mirando sus coordenadas."}},
    {19, {"obstacles like the bricks (shoot them down) or the water (only bullets can",
          "No olvidar que existen ciertos obstáculos, como los ladrillos (se eliminan"}},
    {20, {"get trough it). Beware! Bullets can also destroy items!",
          "disparándoles) o el agua (el jugador no puede atravesarla, pero los disparos"}},
    {21, {nullptr, "sí). ¡Cuidado! ¡Los disparos también pueden eliminar ítems!"}},
    {22, {" Press any key to continue.", nullptr}},
    {23, {nullptr, " Presione alguna tecla para continuar."}},
};
// clang-format on

// clang-format off
const HelpLine PAGE_2[] = {
    {3, {"You may run into these items as you roam on the battlefield:",
         "Durante el encuentro, el jugador puede hallar estos ítems:"}},
    {5, {"  Coin.   Collect 10 to increase the speed of your bullets.",
         "  Moneda. Recolecta 10 para incrementar la velocidad de tu disparo."}},
    {6, {"  Life.   Restores 1 unit to your energy bar.", "  Vida.   Recupera 1 unidad de tu barra de energía."}},
    {7, {"  Bomb.   Damages all enemies. They all lose 1 unit of energy.",
         "  Bomba.  Daña a todos los oponentes restándoles 1 unidad de su energía."}},
    {8, {"  Orb.    Not an item! It moves randomly and hurts players.",
         "  Esfera. ¡No es un ítem! Tiene un movimiento errático y daña a quien toca."}},
    {9, {"  Mine.   Beware! Do not touch! You lose 1 unit of energy if you do!",
         "  Mina.   ¡Cuidado! ¡No pisar! ¡Peligro de perder una unidad de energía!"}},
    {10, {"  Full-E. The most rare and valuable item ever. It restores 100% of your energy.",
          "  Full-E. El ítem más buscado y escaso. Restaura el 100% de la energía."}},
    {11, {"  Shield. As rare as the Full-E, this item doubles your resistance to bullets.",
          "  Escudo. También muy escaso, este item duplica tu resistencia a las balas."}},
    {13, {" Sometimes, a random item will appear somewhere. An alarm rings",
          " Además, cada cierto tiempo, aparecerá un ítem al azar en alguna parte del"}},
    {14, {"when that happens and its coordinates will show briefly",
          "área de batalla. Cuando eso ocurra, sonará una alarma y aparecerán las"}},
    {15, {"at the bottom-right corner of the screen.",
          "coordenadas del nuevo ítem en la esquina inferior derecha de la pantalla."}},
    {16, {"That info doesn't last long so hurry up and get that item!",
          "Sin embargo, hay que estar atento. ¡Esa información desaparece rápido!"}},
    {18, {" That's all. The other stuff is intuitive so... Go crowd the keyboard!",
          " Y eso es todo. El resto es puramente intuitivo, así que... ¡A disfrutar"}},
    {19, {"It's time to enjoy hunting down enemies! Last man standing wins!",
          "eliminando oponentes! ¡Solo puede quedar uno!"}},
};
// clang-format on

// Each item's glyph in its board colours, over the first blank of its line on page 2.
struct LegendEntry {
    // Has to match the row of the item's line in PAGE_2; moving a line there means moving its
    // entry here too.
    int row;
    // Written as it is, without cp437(). Coin and Orb share 'O' and differ only by colour, 14
    // against 8.
    char glyph;
    int fore, back;
};

// clang-format off
const LegendEntry LEGEND[] = {
    {5, 'O', 14, 0},    // coin
    {6, 'V', 11, 3},    // life
    {7, 'B', 12, 1},    // bomb
    {8, 'O', 8, 0},     // Orb
    {9, 'M', 4, 0},     // mine
    {10, 'F', 14, 3},   // Full-E
    {11, 'S', 14, 4},   // shield
};
// clang-format on

struct HelpHeading {
    Wording text;
    // Screen columns counted from 1 in characters, not UTF-8 bytes. The Spanish one comes first
    // here, the reverse of the order inside a Wording.
    int goldColumnSpanish, goldColumnEnglish;       // "$" of row 14
    int speedColumnSpanish, speedColumnEnglish;     // "***" of row 14
};

// The columns follow from the row 14 texts of PAGE_1: in English "$" is the 47th character and
// "***" starts at the 68th, in Spanish they are at 34 and 53. Rewording that row means counting
// again.
const HelpHeading HEADING = {{"ZANDROVIA GAME RULES:", "REGLAS DE ZANDROVIA:"}, 34, 47, 53, 68};

// N is deduced from the table, so a page can gain or lose lines without a count to keep in step.
template <std::size_t N> void writePage(const HelpLine (&page)[N]) {
    for (const HelpLine& line : page) {
        // A null wording is skipped before cp437() sees it. Row 21 has no English text, for
        // example, so the Spanish page runs one row longer and its key prompt sits on row 23
        // instead of 22.
        if (const char* text = wordingText(line.text)) writeAt(line.row, 1, cp437(text));
    }
}

}  // namespace

void showHelp() {
    // Has to agree with the language the wordings are picked by, or the highlights would land on
    // the wrong characters of row 14.
    bool spanish = language == 2;
    std::string heading = inLanguage(HEADING.text);
    setColour(13, 0);
    writeAt(1, 1, heading);
    setColour(12, 0);
    // The underline takes its length from the heading: 21 characters in English, 20 in Spanish.
    writeAt(2, 1, repeatChar(int(heading.size()), "~"_cp));

    setColour(7, 0);
    writePage(PAGE_1);
    // Only the colour changes: the highlights fall on the same characters of row 14.
    setColour(14);
    // Overwrites the "$" that writePage has just put there; drawn earlier, it would be painted
    // over in grey.
    writeAt(14, spanish ? HEADING.goldColumnSpanish : HEADING.goldColumnEnglish, "$"_cp);
    setColour(15);
    writeAt(14, spanish ? HEADING.speedColumnSpanish : HEADING.speedColumnEnglish, "***"_cp);
    setColour(7);
    waitForAnyKey();

    // Page 2 ends at row 19 and leaves gaps, so without this the rest of page 1 would show
    // through.
    for (int row = 3; row <= 23; ++row) writeAt(row, 1, spaces(80));
    setColour(7, 0);
    writePage(PAGE_2);
    // Comes after writePage because the lines of rows 5 to 11 start with two blanks, which would
    // erase the glyphs.
    for (const LegendEntry& entry : LEGEND) {
        setColour(entry.fore, entry.back);
        writeAt(entry.row, 1, std::string(1, entry.glyph));
    }
    // The last legend entry leaves yellow on red set, background included.
    setColour(7, 0);
    waitForAnyKey();

    // The colours are set before clearing so that the caller gets the light grey on black screen
    // it is promised.
    setColour(7, 0);
    clearScreen();
}

}  // namespace zandrovia
