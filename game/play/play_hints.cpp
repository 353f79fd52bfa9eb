// Play_Screen hints: which hints the balance covers, removing the filler letters from the board
// and revealing the whole answer.
#include "engine/core/log.h"
#include "game/app/game_state.h"
#include "game/play/play_screen.h"
#include "game/play/prices.h"

void Play_Screen::HINT_CHECK() {
  Can_Remove_Char = COIN_STORE >= game::kRemoveCharPrice;
  Can_Name_Hint = COIN_STORE >= game::kNameHintPrice;
}

void Play_Screen::Remove_Char_Method() {
  playEffect("Dress_Sound.mp3");
  Chars_Removed = 1;
  // One tile per filler letter, matched by letter (lowest-numbered first, wherever it is).
  for (int p = Name_Length; p < kTiles; ++p) {
    Remove_Found = 0;
    for (int i = 0; i < kTiles && Remove_Found == 0; ++i) {
      if (Removed_Mark[i] == kRemoved || Tile_Letters[i] != Filler_Letters[p]) continue;
      for (int s = 0; s < Name_Length; ++s) {
        if (s != Letter_Label[i]->getTag() || Answer_Filled[s] != 1) continue;
        sendTileHome(i, s);
      }
      engine::log("remove char is %d = %c ", i, Tile_Letters[i]);
      Letter_Tile[i]->setPosition(designPoint(kGone, kGone));
      Letter_Label[i]->setPosition(designPoint(kGone, kGone));
      Letter_Home[i]->setVisible(false);
      Letter_State[i] = kRemoved;
      Removed_Mark[i] = kRemoved;
      Remove_Found = 1;
    }
  }
  recolourLetters(engine::Color3B::WHITE);
}

void Play_Screen::Name_Hint_Method() {
  playEffect("Dress_Sound.mp3");
  for (int i = 0; i < kTiles; ++i) {
    Letter_State[i] = kInPool;
    Answer_Filled[i] = 0;
    if (Chars_Removed == 0) {
      Letter_Home[i]->setVisible(true);
      Letter_Tile[i]->setPosition(Letter_Home[i]->getPosition());
      Letter_Label[i]->setPosition(Letter_Home[i]->getPosition());
    } else {
      // After a removal every tile leaves the board, so the pool area stays empty.
      Letter_Tile[i]->setPosition(designPoint(kGone, kGone));
      Letter_Label[i]->setPosition(designPoint(kGone, kGone));
      Letter_Home[i]->setVisible(false);
    }
    Letter_Label[i]->setTag(Pool_Letters[i]);
    Letter_Label[i]->setColor(engine::Color3B::BLACK);
  }
  Filled_Count = 0;
  for (int s = 0; s < Name_Length; ++s) Answer_Box[s]->setTag(0);

  // Tiles placed by this loop carry their slot number as tag and are no longer found.
  for (int s = 0; s < Name_Length; ++s) {
    int k = -1;
    for (int i = 0; i < kTiles && k < 0; ++i) {
      if (Letter_Label[i]->getTag() == Name_Chars[s]) k = i;
    }
    if (k < 0) continue;  // every answer letter is on a tile; kept safe all the same
    Move_Busy = 0;
    Selected_Letter = k;
    Name_Method();
  }
}
