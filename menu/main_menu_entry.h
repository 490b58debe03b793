#pragma once
// Shows the main menu window and returns when it has unloaded.
void UQUORVIAWEB_Display();
