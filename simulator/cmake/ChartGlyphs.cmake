# The glyphs the test chart prints, taken at configure time from GNU
# Unifont's Japanese .hex file (the Debian package unifont): printable
# ASCII, the kana and the kanji of the chart's Japanese lines.  Writes
# OUTPUT as C++ initialisers {code point, "hex rows"}.
function(kd_write_chart_glyphs OUTPUT)
  set(KD_UNIFONT_HEX /usr/share/unifont/unifont_jp.hex CACHE FILEPATH "GNU Unifont .hex file the test chart's text comes from")
  if(NOT EXISTS "${KD_UNIFONT_HEX}")
    message(FATAL_ERROR "the test chart's font ${KD_UNIFONT_HEX} is missing (Debian package unifont)")
  endif()
  # keep in step with the Japanese text in test_chart.cpp (a test checks it)
  set(kanji 5B57 6587 65E5 672C 7528 7D30 7DDA 8A66 8A9E 9A13)
  list(JOIN kanji "|" kanji_alternatives)
  file(STRINGS "${KD_UNIFONT_HEX}" lines REGEX "^(00[2-7][0-9A-F]|30[4-9A-F][0-9A-F]|${kanji_alternatives}):")
  set(text "// Generated from ${KD_UNIFONT_HEX} at configure time.\n")
  foreach(line IN LISTS lines)
    string(REPLACE ":" ";" fields "${line}")
    list(GET fields 0 code)
    list(GET fields 1 rows)
    string(APPEND text "{0x${code}, \"${rows}\"},\n")
  endforeach()
  file(CONFIGURE OUTPUT "${OUTPUT}" CONTENT "${text}" @ONLY)
endfunction()
