/* The headless screen: what tests and the batch tool curbo-shot use in place
 * of a window. Keys come from a queue the caller fills, delay() records its
 * milliseconds instead of sleeping, and the screen can be read back pixel by
 * pixel or written as a PNG. Link gfx_headless to get it. */
#pragma once

/* queue one key as x_getch returns it: a plain key as one byte, an extended
 * key as the two bytes 0 and code - KEY_EXTENDED */
void headless_push_key(int code);
/* queue one byte as getch returns it */
void headless_push_raw(int byte);
/* empty the queue and the key held by ungetch */
void headless_clear_keys(void);
/* called when getch finds no key; it may queue keys and return, or leave
 * (exit, longjmp); if it returns with the queue still empty, or there is
 * no hook, getch reports it on stderr and aborts. key_wait calls it when no
 * key, no readable descriptor and no timeout end its wait; there the hook
 * may also make the descriptor readable (write a watched file) instead. */
void headless_on_starved(void (*fn)(void));

/* the pauses asked of delay() since the last headless_clear_delays() */
unsigned long headless_delay_total(void);
int headless_delay_count(void);
unsigned headless_delay_at(int i); /* i-th pause, 0 from the first */
void headless_clear_delays(void);

/* the palette index at absolute screen coordinates, -1 outside the screen */
int headless_pixel(int x, int y);
/* the screen as a PNG in the palette colours: 0 on success, -1 on any
 * failure to write (the reason on stderr) */
int headless_write_png(const char *path);
