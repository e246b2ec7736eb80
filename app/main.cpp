#include "app/Kolvane.h"

int main(int argc, char** argv)
{
    CKolvaneApp theApp(argc, argv);
    theApp.InitInstance();
    return 0;
}
