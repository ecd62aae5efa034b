/*
 * Pairs each setup picture's request path with its PNG resource; an empty path ends the table.
 */
#include "core/setupimages.h"

const setupimage setupimages[] = {
    {"/gradient.png", 109}, {"/logo.png", 110},     {"/world.png", 112},     {"/entry.png", 115},
    {"/getstarted.png", 118}, {"/template.png", 106}, {"/templates.png", 111}, {"/next.png", 116},
    {"", 0},
};
