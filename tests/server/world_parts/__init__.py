"""The local world by concern; local_world.py beside this package is its command
line and says what each module holds."""
