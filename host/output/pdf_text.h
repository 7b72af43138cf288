/*
 * The invisible text layer of a PDF page: each word read on the page drawn
 * in a font whose glyphs have no ink, over the box where the word is
 * printed.  Nothing shows, but the PDF holds the text with each letter's
 * place, so a viewer's search and selection land on the printed words and
 * a copy gives their text (cairo writes each glyph's Unicode text with it).
 */
#ifndef HOST_OUTPUT_PDF_TEXT_H
#define HOST_OUTPUT_PDF_TEXT_H

#include <cairo.h>

#include <vector>

#include "text_layer.h"

namespace host::output {

// The font of the text layer, made once for a document; release with
// cairo_font_face_destroy.
cairo_font_face_t* createInvisibleFont();

// Draws the words on cr, whose user space is the page in points;
// pointsPerPixelX/Y take a word's pixel box there.
void drawInvisibleWords(cairo_t* cr, cairo_font_face_t* font, const std::vector<TextWord>& words,
                        double pointsPerPixelX, double pointsPerPixelY);

}   // namespace host::output

#endif
