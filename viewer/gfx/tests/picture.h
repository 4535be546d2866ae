/* The known picture both backends draw for the window test. */
#pragma once

void draw_picture(void);
