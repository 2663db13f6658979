// The help pages: the rules of the game in the chosen language, with a coloured legend
// of the items on page 2.
#include "shell/help.h"

#include "console/console.h"
#include "match/world.h"

namespace zandrovia {

namespace {

struct HelpLine {
    int row;
    const char* spanish;    // UTF-8; nullptr: the row stays empty in that language
    const char* english;
};

// ☺ is code page 437 code 1, the player's character on the board.
const HelpLine PAGE_1[] = {
    {3, " El jugador mueve el caracter ☺. El objetivo es derrotar a los jugadores",
        " Player moves the ☺ character. The goal is to defeat all enemy"},
    {4, "oponentes restándoles energía a base de disparos u otros ítems.",
        "players. Lower their energies to zero using your guns and other items."},
    {6, " Las contiendas se llevan a cabo en un área de juego de 100x70 unidades. Cada",
        " Battles are set on a 100x70 playfield. Each player has a screen of their own."},
    {7, "jugador tiene su propia pantalla y puede ver qué hacen sus oponentes en sus",
        "Keep an eye on the other players' screens to see what are they doing."},
    {8, "respectivas pantallas. El jugador dispara un solo proyectil por vez, no",
        "Players can shoot only one bullet at a time. You cannot shoot again until"},
    {9, "pudiendo volver a disparar hasta que el anterior proyectil haya dado contra",
        "your previous bullet hits something and disappears. You shoot in the last"},
    {10, "algo. El disparo se efectúa en la última dirección que presionó el jugador.",
         "direction pressed."},
    {11, "Al recibir un impacto, el jugador pierde energía y es reubicado al azar.",
         " When shot, the player loses energy and is randomly relocated on the board."},
    {13, " En la parte derecha de la pantalla se pueden visualizar la energía, las",
         " The indicators are displayed at the right of the screen. You can see each"},
    {14, "coordenadas, la cantidad de oro ($) y la velocidad (***) de cada jugador.",
         "players' energy, coordinates, amount of gold ($) and bullet speed (***)."},
    {15, "Cada vez que un jugador recolecta 10 monedas de oro, la velocidad de su",
         "Gather 10 gold coins to increase the speed of your bullets to a maximum"},
    {16, "disparo se incrementa hasta un máximo de tres asteriscos.", "of three asterisks."},
    {18, " Una buena técnica para hallar a un oponente es mirando sus coordenadas.",
         " If you lost an enemy just check their coordinates. You may find certain"},
    {19, "No olvidar que existen ciertos obstáculos, como los ladrillos (se eliminan",
         "obstacles like the bricks (shoot them down) or the water (only bullets can"},
    {20, "disparándoles) o el agua (el jugador no puede atravesarla, pero los disparos",
         "get trough it). Beware! Bullets can also destroy items!"},
    {21, "sí). ¡Cuidado! ¡Los disparos también pueden eliminar ítems!", nullptr},
    {22, nullptr, " Press any key to continue."},
    {23, " Presione alguna tecla para continuar.", nullptr},
};

const HelpLine PAGE_2[] = {
    {3, "Durante el encuentro, el jugador puede hallar estos ítems:",
        "You may run into these items as you roam on the battlefield:"},
    {5, "  Moneda. Recolecta 10 para incrementar la velocidad de tu disparo.",
        "  Coin.   Collect 10 to increase the speed of your bullets."},
    {6, "  Vida.   Recupera 1 unidad de tu barra de energía.", "  Life.   Restores 1 unit to your energy bar."},
    {7, "  Bomba.  Daña a todos los oponentes restándoles 1 unidad de su energía.",
        "  Bomb.   Damages all enemies. They all lose 1 unit of energy."},
    {8, "  Esfera. ¡No es un ítem! Tiene un movimiento errático y daña a quien toca.",
        "  Orb.    Not an item! It moves randomly and hurts players."},
    {9, "  Mina.   ¡Cuidado! ¡No pisar! ¡Peligro de perder una unidad de energía!",
        "  Mine.   Beware! Do not touch! You lose 1 unit of energy if you do!"},
    {10, "  Full-E. El ítem más buscado y escaso. Restaura el 100% de la energía.",
         "  Full-E. The most rare and valuable item ever. It restores 100% of your energy."},
    {11, "  Escudo. También muy escaso, este item duplica tu resistencia a las balas.",
         "  Shield. As rare as the Full-E, this item doubles your resistance to bullets."},
    {13, " Además, cada cierto tiempo, aparecerá un ítem al azar en alguna parte del",
         " Sometimes, a random item will appear somewhere. An alarm rings"},
    {14, "área de batalla. Cuando eso ocurra, sonará una alarma y aparecerán las",
         "when that happens and its coordinates will show briefly"},
    {15, "coordenadas del nuevo ítem en la esquina inferior derecha de la pantalla.",
         "at the bottom-right corner of the screen."},
    {16, "Sin embargo, hay que estar atento. ¡Esa información desaparece rápido!",
         "That info doesn't last long so hurry up and get that item!"},
    {18, " Y eso es todo. El resto es puramente intuitivo, así que... ¡A disfrutar",
         " That's all. The other stuff is intuitive so... Go crowd the keyboard!"},
    {19, "eliminando oponentes! ¡Solo puede quedar uno!",
         "It's time to enjoy hunting down enemies! Last man standing wins!"},
};

// Each item's glyph in its board colours, over the first blank of its line on page 2.
struct LegendEntry {
    int row;
    char glyph;
    int fore, back;
};

const LegendEntry LEGEND[] = {
    {5, 'O', 14, 0},    // coin
    {6, 'V', 11, 3},    // life
    {7, 'B', 12, 1},    // bomb
    {8, 'O', 8, 0},     // Orb
    {9, 'M', 4, 0},     // mine
    {10, 'F', 14, 3},   // Full-E
    {11, 'S', 14, 4},   // shield
};

struct HelpHeading {
    const char* spanish;
    const char* english;
    int goldColumnSpanish, goldColumnEnglish;       // "$" of row 14
    int speedColumnSpanish, speedColumnEnglish;     // "***" of row 14
};

const HelpHeading HEADING = {"REGLAS DE ZANDROVIA:", "ZANDROVIA GAME RULES:", 34, 47, 53, 68};

void writeAt(int row, int column, std::string_view text) {
    locate(row, column);
    writeText(text);
}

template <std::size_t N>
void writePage(const HelpLine (&page)[N]) {
    for (const HelpLine& line : page) {
        const char* text = language == 2 ? line.spanish : line.english;
        if (text) writeAt(line.row, 1, cp437(text));
    }
}

void waitForKey() {
    while (pollKey().empty()) {
    }
}

}  // namespace

void showHelp() {
    bool spanish = language == 2;
    std::string heading = cp437(spanish ? HEADING.spanish : HEADING.english);
    setColour(13, 0);
    writeAt(1, 1, heading);
    setColour(12, 0);
    writeAt(2, 1, repeatChar(int(heading.size()), "~"));

    setColour(7, 0);
    writePage(PAGE_1);
    // Only the colour changes: the highlights fall on the same characters of row 14.
    setColour(14);
    writeAt(14, spanish ? HEADING.goldColumnSpanish : HEADING.goldColumnEnglish, "$");
    setColour(15);
    writeAt(14, spanish ? HEADING.speedColumnSpanish : HEADING.speedColumnEnglish, "***");
    setColour(7);
    waitForKey();

    for (int row = 3; row <= 23; ++row) writeAt(row, 1, spaces(80));
    setColour(7, 0);
    writePage(PAGE_2);
    for (const LegendEntry& entry : LEGEND) {
        setColour(entry.fore, entry.back);
        writeAt(entry.row, 1, std::string(1, entry.glyph));
    }
    setColour(7, 0);
    waitForKey();

    setColour(7, 0);
    clearScreen();
}

}  // namespace zandrovia
