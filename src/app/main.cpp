/*
 * Runs the program with the shipped seams and returns its exit code.
 */
#include "app/CompositionRoot.h"

int main(int argc, char** argv) {
    return pinkeys::PinkeysMain(argc, argv, pinkeys::ShippedSeams());
}
