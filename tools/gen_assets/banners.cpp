#include "art.h"
static std::vector<uint8_t> blank(Rgb key){ Canvas c = make_canvas(320,120,1,key); return bmp24(finish_keyed(c,key)); }
std::vector<uint8_t> picture_paused(){return blank(rgb(255,255,255));}
std::vector<uint8_t> picture_congrats(){return blank(rgb(255,255,255));}
std::vector<uint8_t> picture_done(){return blank(rgb(255,255,255));}
std::vector<uint8_t> picture_welldone(){return blank(rgb(255,255,255));}
std::vector<uint8_t> picture_timeup(){return blank(rgb(255,255,255));}
std::vector<uint8_t> picture_ups(){return blank(rgb(255,255,255));}
std::vector<uint8_t> picture_gameover(){return blank(rgb(8,219,255));}
std::vector<uint8_t> picture_letsgo(){return blank(rgb(255,255,255));}
