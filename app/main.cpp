#include "ZentrelApp.h"

int main()
{
    ZentrelApp* app = new ZentrelApp();
    app->Run();
    delete app;
    return 0;
}
