/*
 * What makes one driver library one model: its constants and its
 * generation.  One profile object is linked into each library; code asks the
 * profile, never the model's name.
 */
#ifndef DRIVER_MODELS_MODEL_PROFILE_H
#define DRIVER_MODELS_MODEL_PROFILE_H

#include "platform/types.h"

enum Generation {
    OptionUnitGeneration, /* feeder, transparency unit, extended status, block transfer */
    EarlierGeneration     /* line-by-line transfer, no option units */
};

struct Extent {
    WORD width;
    WORD height;
};

struct ModelProfile {
    const char* moduleName;        /* "KD-7310" */
    const char* moduleDescription; /* "KD-7310.DLL Ver1.11J" */
    Generation generation;
    BYTE hostCode01; /* the information block's codes for the host that differ per model */
    BYTE hostCodeC5;
    Extent flatbed; /* maximum areas, base-resolution pixels */
    Extent feeder;
    Extent transparency;
    WORD outputWidthLimit; /* 0xFFFF: bound computed from the area */
    Extent defaultArea;    /* output pixels at 100 dpi, 100 % */
    WORD baseResolution;   /* the largest entry of resolutions */
    BYTE resolutionCount;
    WORD resolutions[32]; /* ascending; also the set validation accepts */
    BYTE halftoneCount;
    Extent previewExtent;    /* preview control and rulers, pixels */
    Extent previewArea;      /* the preview scan area on the document table */
    bool setupAreaUnbounded; /* the setup dialog keeps the output width and the halftone list
                                whatever the colour type, and bounds a drag by the largest
                                selection (KD-7320) */
};

/* The one profile of this library. */
extern const ModelProfile modelProfile;

static inline bool hasOptionUnits(const ModelProfile& profile) { return profile.generation == OptionUnitGeneration; }

#endif
