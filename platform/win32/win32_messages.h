// Where the program's printed lines go when it has no console (see win32_messages.cpp).
#pragma once

// Called once, before anything is printed: a program without standard handles keeps its lines
// and shows them in a message box when it ends.
void RouteMessages();
