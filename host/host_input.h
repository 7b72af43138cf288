/*
 * The host's input to the driver's dialogs, from the terminal: Ctrl+C
 * becomes a click of the progress dialog's Cancel button (or of the
 * next-page prompt's Cancel), and the next-page prompt is answered from
 * standard input (Enter: go on, q: stop).  The signal handler only sets a
 * flag; the platform's host input source turns it into the click when the
 * driver's message pump next asks for input.
 */
#ifndef HOST_HOST_INPUT_H
#define HOST_HOST_INPUT_H

#include <cstdio>

namespace host {

void installInterruptHandler();
bool interruptRequested();

// Installs the input source; prompts go to `prompts`.
void startHostInput(FILE* prompts);
void stopHostInput();

// Page numbers for the prompt's text.
void setPromptPage(long page, long count, bool countKnown);
// The user answered the next-page prompt with q (or standard input ended).
bool stoppedAtPrompt();
void clearStoppedAtPrompt();

}  // namespace host

#endif
