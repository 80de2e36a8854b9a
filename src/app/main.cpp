/*
 * Hands the command line to app::runApplication and returns its exit code.
 */
#include "app/application.h"

int main(int argc, char** argv)
{
    return app::runApplication(argc, argv);
}
