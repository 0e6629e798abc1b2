-- Pets of the sample game.
local Pets = {}
Pets.list = { "Cat", "Dog" }
return Pets
